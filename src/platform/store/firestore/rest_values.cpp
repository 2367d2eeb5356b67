#include "platform/store/firestore/rest_values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/store/errors.h"

namespace store::firestore {

namespace {

QString documentsPrefix(const QString& databaseName) { return databaseName + QStringLiteral("/documents/"); }

Json encodeDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}

double decodeDouble(const Json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  throw storeError(codes::internal, QStringLiteral("Unreadable double in a store response."));
}

}  // namespace

QString formatTimestamp(const Timestamp& t) {
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(t.seconds, Qt::UTC);
  return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.' +
         QStringLiteral("%1").arg(t.nanoseconds, 9, 10, QChar(u'0')) + u'Z';
}

Timestamp parseTimestamp(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?Z$"));
  const auto m = pattern.match(text);
  if (!m.hasMatch()) throw invalidArgument(QStringLiteral("Invalid timestamp \"%1\".").arg(text));
  QDateTime dt = QDateTime::fromString(m.captured(1), Qt::ISODate);
  if (!dt.isValid()) throw invalidArgument(QStringLiteral("Invalid timestamp \"%1\".").arg(text));
  dt.setTimeSpec(Qt::UTC);
  const QString fraction = m.captured(2).leftJustified(9, u'0');
  return {dt.toSecsSinceEpoch(), static_cast<std::int32_t>(fraction.toInt())};
}

QString encodeFieldPath(const QStringList& segments) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
  QStringList out;
  for (const QString& s : segments) {
    if (plain.match(s).hasMatch()) {
      out << s;
    } else {
      QString quoted = s;
      quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'`', QStringLiteral("\\`"));
      out << u'`' + quoted + u'`';
    }
  }
  return out.join(u'.');
}

Json encodeValue(const Value& value, const QString& databaseName) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return Json{{"nullValue", nullptr}};
    case Value::Kind::Boolean:
      return Json{{"booleanValue", value.toBool()}};
    case Value::Kind::Integer:
      return Json{{"integerValue", std::to_string(value.toInteger())}};
    case Value::Kind::Double:
      return Json{{"doubleValue", encodeDouble(value.toDouble())}};
    case Value::Kind::Timestamp:
      return Json{{"timestampValue", toStd(formatTimestamp(value.toTimestamp()))}};
    case Value::Kind::String:
      return Json{{"stringValue", toStd(value.toString())}};
    case Value::Kind::Bytes:
      return Json{{"bytesValue", value.toBytes().toBase64().toStdString()}};
    case Value::Kind::Reference:
      return Json{{"referenceValue", toStd(documentsPrefix(databaseName) + value.toReference())}};
    case Value::Kind::GeoPoint: {
      Json point = Json::object();
      point["latitude"] = value.toGeoPoint().latitude;
      point["longitude"] = value.toGeoPoint().longitude;
      return Json{{"geoPointValue", point}};
    }
    case Value::Kind::Array: {
      Json values = Json::array();
      for (const Value& item : value.toArray()) {
        if (item.containsServerTimestamp())
          throw invalidArgument(QStringLiteral("A server timestamp cannot be used inside an array."));
        values.push_back(encodeValue(item, databaseName));
      }
      Json array = Json::object();
      if (!values.empty()) array["values"] = std::move(values);
      return Json{{"arrayValue", array}};
    }
    case Value::Kind::Map: {
      Json map = Json::object();
      Json fields = encodeFields(value.toMap(), databaseName);
      if (!fields.empty()) map["fields"] = std::move(fields);
      return Json{{"mapValue", map}};
    }
    case Value::Kind::ServerTimestamp:
      break;
  }
  throw invalidArgument(QStringLiteral("A server timestamp is not a storable value here."));
}

Json encodeFields(const Map& map, const QString& databaseName) {
  Json fields = Json::object();
  for (std::size_t i = 0; i < map.size(); ++i) {
    const Value& v = map.valueAt(i);
    if (v.kind() == Value::Kind::ServerTimestamp) continue;
    // A map that held only sentinels is made by their transforms.
    if (v.kind() == Value::Kind::Map && !v.toMap().isEmpty() && v.containsServerTimestamp()) {
      Json inner = encodeFields(v.toMap(), databaseName);
      if (inner.empty()) continue;
      fields[toStd(map.keyAt(i))] = Json{{"mapValue", Json{{"fields", std::move(inner)}}}};
      continue;
    }
    fields[toStd(map.keyAt(i))] = encodeValue(v, databaseName);
  }
  return fields;
}

Value decodeValue(const Json& json, const QString& databaseName) {
  if (!json.is_object() || json.empty())
    throw storeError(codes::internal, QStringLiteral("Unreadable value in a store response."));
  const auto first = json.begin();
  const std::string& key = first.key();
  const Json& v = first.value();
  if (key == "nullValue") return Value();
  if (key == "booleanValue") return Value(v.get<bool>());
  if (key == "integerValue") {
    if (v.is_number_integer()) return Value(v.get<std::int64_t>());
    bool ok = false;
    const qlonglong n = toQString(v).toLongLong(&ok);
    if (!ok) throw storeError(codes::internal, QStringLiteral("Unreadable integer in a store response."));
    return Value(static_cast<std::int64_t>(n));
  }
  if (key == "doubleValue") return Value(decodeDouble(v));
  if (key == "timestampValue") return Value(parseTimestamp(toQString(v)));
  if (key == "stringValue") return Value(toQString(v));
  if (key == "bytesValue") return Value::bytes(QByteArray::fromBase64(QByteArray::fromStdString(v.get<std::string>())));
  if (key == "referenceValue") {
    QString path = toQString(v);
    const QString prefix = documentsPrefix(databaseName);
    if (path.startsWith(prefix)) path = path.mid(prefix.size());
    return Value::reference(path);
  }
  if (key == "geoPointValue") {
    // Zero coordinates are left out of the JSON form.
    return Value(GeoPoint{v.value("latitude", 0.0), v.value("longitude", 0.0)});
  }
  if (key == "arrayValue") {
    Array items;
    if (v.contains("values")) {
      for (const Json& item : v["values"]) items.push_back(decodeValue(item, databaseName));
    }
    return Value(std::move(items));
  }
  if (key == "mapValue") return Value(v.contains("fields") ? decodeFields(v["fields"], databaseName) : Map());
  throw storeError(codes::internal, QStringLiteral("Unknown value kind \"%1\" in a store response.")
                                        .arg(QString::fromStdString(key)));
}

Map decodeFields(const Json& fields, const QString& databaseName) {
  Map map;
  if (!fields.is_object()) return map;
  for (const auto& [key, v] : fields.items()) map.insert(QString::fromStdString(key), decodeValue(v, databaseName));
  return map;
}

}  // namespace store::firestore
