/*
 * Reads a club's document, twelve named subcollections and its student counter from a document
 * store and shapes them into one ordered JSON map. clubDataMap awaits each read in turn: the club
 * document first, then each collection in the order of `names`, then the counter. entry wraps each
 * document as an object of its id and decoded data, and decoded turns each store value into JSON,
 * calling itself through decodedMap for nested maps. Because the JSON is ordered, fields keep the
 * store's key order and top-level keys keep the order they are set in.
 */
#include "club_data_map.h"

#include <QDateTime>

#include "platform/store/firestore/rest_values.h"

namespace bench {

namespace {

using Json = nlohmann::ordered_json;
using store::Value;

std::string utf8(const QString& text) { return text.toStdString(); }

// Declared ahead because decodedMap and decoded call each other for nested maps.
Json decoded(const Value& value);

Json decodedMap(const store::Map& map) {
  Json out = Json::object();
  // Walks the map by index, so keys enter the ordered JSON in the map's own order.
  for (std::size_t i = 0; i < map.size(); ++i) out[utf8(map.keyAt(i))] = decoded(map.valueAt(i));
  return out;
}

Json decoded(const Value& value) {
  // Null and ServerTimestamp both become JSON null; time stamps, bytes, references and points
  // become objects tagged by "__type", which keeps them apart from plain strings and maps.
  switch (value.kind()) {
    case Value::Kind::Null:
    case Value::Kind::ServerTimestamp:
      return nullptr;
    case Value::Kind::Boolean:
      return value.toBool();
    case Value::Kind::Integer:
      return value.toInteger();
    case Value::Kind::Double:
      return value.toDouble();
    case Value::Kind::String:
      return utf8(value.toString());
    case Value::Kind::Timestamp:
      return Json{{"__type", "timestamp"}, {"value", utf8(store::firestore::formatTimestamp(value.toTimestamp()))}};
    case Value::Kind::Bytes:
      // Bytes are carried as Base64 text.
      return Json{{"__type", "bytes"}, {"value", value.toBytes().toBase64().toStdString()}};
    case Value::Kind::Reference:
      return Json{{"__type", "reference"}, {"path", utf8(value.toReference())}};
    case Value::Kind::GeoPoint:
      return Json{{"__type", "geopoint"},
                  {"latitude", value.toGeoPoint().latitude},
                  {"longitude", value.toGeoPoint().longitude}};
    case Value::Kind::Array: {
      Json out = Json::array();
      for (const Value& item : value.toArray()) out.push_back(decoded(item));
      return out;
    }
    case Value::Kind::Map:
      return decodedMap(value.toMap());
  }
  // Reached only for a kind outside the cases above.
  return nullptr;
}

Json entry(const QString& id, const store::Map& data) {
  Json e = Json::object();
  e["id"] = utf8(id);
  e["data"] = decodedMap(data);
  return e;
}

}  // namespace

QCoro::Task<nlohmann::ordered_json> clubDataMap(const store::DocumentStore& db, QString clubId) {
  // This order is both the read order and the key order of "collections".
  static const char* const names[] = {"students",         "attendance",           "grade_history",
                                      "belt_payments",    "grade_payments",       "insurance_payments",
                                      "registration_payments", "training_payments", "payment_receipts",
                                      "financial_transactions", "financial_debts", "financial_settings"};
  // For a clubId "abc" this gives "clubs/abc", and the collections below become
  // "clubs/abc/students" and so on.
  const QString club = QStringLiteral("clubs/") + clubId;
  const store::DocumentReference clubReference = db.doc(club);
  const store::DocumentSnapshot clubDocument = co_await clubReference.get();
  Json collections = Json::object();
  for (const char* name : names) {
    const store::CollectionReference collection = db.collection(club + u'/' + QString::fromLatin1(name));
    const std::vector<store::DocumentSnapshot> documents = co_await collection.get();
    Json list = Json::array();
    for (const store::DocumentSnapshot& document : documents) list.push_back(entry(document.id(), document.data()));
    // An empty collection still gets its key, holding an empty array.
    collections[name] = std::move(list);
  }
  const store::DocumentReference counterReference = db.doc(club + QStringLiteral("/counters/students"));
  const store::DocumentSnapshot counter = co_await counterReference.get();

  Json data = Json::object();
  data["format"] = "Velmaron Backup";
  data["formatVersion"] = 1;
  data["createdAt"] = utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  data["clubId"] = utf8(clubId);
  data["club"] = entry(clubId, clubDocument.data());
  // A missing counter document becomes null instead of an entry.
  data["counterStudents"] = counter.exists() ? entry(counter.id(), counter.data()) : Json(nullptr);
  data["collections"] = std::move(collections);
  // Always an empty object.
  data["photos"] = Json::object();
  co_return data;
}

}  // namespace bench
