/*
 * Converts store values to and from the JSON value form of the store's REST interface, and formats
 * and parses the UTC timestamps and quoted field paths that form uses. Encoding recurses through
 * arrays and maps. encodeFields builds a document's "fields" object and drops server-timestamp
 * sentinels, which encodeValue itself refuses. Decoding reads the first key of each value object
 * to choose its kind and checks each JSON type before taking it. It also counts nesting depth, so
 * that hostile or broken input becomes an internal store error rather than a library exception or
 * a stack overflow. References carry the database's documents prefix only in the JSON form.
 */
#include "platform/store/firestore/rest_values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/store/errors.h"

namespace store::firestore {

namespace {

QString documentsPrefix(const QString& databaseName) { return databaseName + QStringLiteral("/documents/"); }

// Non-finite doubles have no JSON number form, so they are sent as the three strings that
// decodeDouble accepts back.
Json encodeDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  return d;
}

// Only a JSON number or one of the three special strings is accepted; anything else can only come
// from a response, so it is an internal error.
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

// The fraction always has nine digits, e.g. {0, 5000000} gives "1970-01-01T00:00:00.005000000Z".
QString formatTimestamp(const Timestamp& t) {
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(t.seconds, Qt::UTC);
  return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.' +
         QStringLiteral("%1").arg(t.nanoseconds, 9, 10, QChar(u'0')) + u'Z';
}

Timestamp parseTimestamp(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?Z$"));
  const auto m = pattern.match(text);
  if (!m.hasMatch()) throw invalidArgument(QStringLiteral("Invalid timestamp \"%1\".").arg(text));
  // Counted from the calendar directly: the text is UTC, and no local time zone
  // (nor its daylight-saving gaps) may come into it.
  const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
  const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss"));
  if (!date.isValid() || !time.isValid()) throw invalidArgument(QStringLiteral("Invalid timestamp \"%1\".").arg(text));
  // 2440588 is the Julian day of 1970-01-01, so the difference counts days since the epoch, e.g.
  // 1970-01-02T00:00:01 gives 1 * 86400 + 1 = 86401.
  constexpr qint64 kEpochJulianDay = 2440588;
  const qint64 seconds = (date.toJulianDay() - kEpochJulianDay) * 86400 + time.msecsSinceStartOfDay() / 1000;
  // Right-padding turns the captured digits into nanoseconds: ".5" becomes "500000000", and a
  // missing fraction becomes nine zeros, i.e. 0.
  const QString fraction = m.captured(3).leftJustified(9, u'0');
  return {seconds, static_cast<std::int32_t>(fraction.toInt())};
}

// Example: {"a", "b-c"} gives "a.`b-c`", while {"a", "b"} gives "a.b".
QString encodeFieldPath(const QStringList& segments) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
  QStringList out;
  for (const QString& s : segments) {
    if (plain.match(s).hasMatch()) {
      out << s;
    } else {
      QString quoted = s;
      // Backslashes are doubled before backticks are escaped; in the other order, the backslash
      // added in front of each backtick would be doubled as well.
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
      // Integers are sent as decimal strings, which is how the REST JSON form carries 64-bit
      // integers.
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
      // The path is stored relative to the database; decodeAt strips this same prefix again.
      return Json{{"referenceValue", toStd(documentsPrefix(databaseName) + value.toReference())}};
    case Value::Kind::GeoPoint: {
      Json point = Json::object();
      point["latitude"] = value.toGeoPoint().latitude;
      point["longitude"] = value.toGeoPoint().longitude;
      return Json{{"geoPointValue", point}};
    }
    case Value::Kind::Array: {
      Json values = Json::array();
      // Any item for which containsServerTimestamp holds is refused, because encodeFields can drop
      // sentinels only from map fields, not from array items.
      for (const Value& item : value.toArray()) {
        if (item.containsServerTimestamp())
          throw invalidArgument(QStringLiteral("A server timestamp cannot be used inside an array."));
        values.push_back(encodeValue(item, databaseName));
      }
      Json array = Json::object();
      // An empty array is sent as {} without "values"; the decoder reads a missing "values" as an
      // empty array. Maps get the same treatment for "fields".
      if (!values.empty()) array["values"] = std::move(values);
      return Json{{"arrayValue", array}};
    }
    case Value::Kind::Map: {
      Json map = Json::object();
      Json fields = encodeFields(value.toMap(), databaseName);
      if (!fields.empty()) map["fields"] = std::move(fields);
      return Json{{"mapValue", map}};
    }
    // Reaching here means a sentinel was passed directly rather than through encodeFields, which
    // is the only place allowed to drop it.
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

namespace {

[[noreturn]] void unreadable(const char* what) {
  throw storeError(codes::internal, QStringLiteral("Unreadable %1 in a store response.").arg(QLatin1String(what)));
}

// The result refers into `v`, so it stays valid only while that JSON does.
const std::string& textOf(const Json& v, const char* what) {
  if (!v.is_string()) unreadable(what);
  return v.get_ref<const std::string&>();
}

// A missing key reads as 0.0, but a key that is present must hold a number.
double coordinate(const Json& point, const char* key) {
  const auto it = point.find(key);
  if (it == point.end()) return 0.0;
  if (!it->is_number()) unreadable("geographical point");
  return it->get<double>();
}

// Far deeper than the store keeps (20 levels of maps and arrays), and shallow enough
// that decoding a value nested without end never runs out of stack.
constexpr int kMaxDepth = 100;

[[noreturn]] void nestedTooDeep() {
  throw storeError(codes::internal,
                   QStringLiteral("Unreadable value in a store response: nested more than %1 levels deep.").arg(kMaxDepth));
}

// Declared ahead because decodeAt and decodeFieldsAt call each other.
Value decodeAt(const Json& json, const QString& databaseName, int depth);

// Depth is not raised here; the mapValue branch of decodeAt raises it before calling this
// function.
Map decodeFieldsAt(const Json& fields, const QString& databaseName, int depth) {
  if (!fields.is_object()) unreadable("document fields");
  Map map;
  for (const auto& [key, v] : fields.items()) map.insert(QString::fromStdString(key), decodeAt(v, databaseName, depth));
  return map;
}

// Every kind is checked before it is taken, so that a malformed answer is a store
// error and never the JSON library's own exception.
Value decodeAt(const Json& json, const QString& databaseName, int depth) {
  // Only the first key is examined, in document order because Json is ordered, and any further
  // keys are ignored.
  if (!json.is_object() || json.empty()) unreadable("value");
  const auto first = json.begin();
  const std::string& key = first.key();
  const Json& v = first.value();
  if (key == "nullValue") return Value();
  if (key == "booleanValue") {
    if (!v.is_boolean()) unreadable("boolean");
    return Value(v.get<bool>());
  }
  if (key == "integerValue") {
    // A 64-bit integer may come as a JSON number or a decimal string. toLongLong fails on
    // overflow, e.g. "9223372036854775808", which leads to the unreadable error.
    if (v.is_number_integer()) return Value(v.get<std::int64_t>());
    bool ok = false;
    const qlonglong n = QString::fromStdString(textOf(v, "integer")).toLongLong(&ok);
    if (!ok) unreadable("integer");
    return Value(static_cast<std::int64_t>(n));
  }
  if (key == "doubleValue") return Value(decodeDouble(v));
  if (key == "timestampValue") {
    try {
      return Value(parseTimestamp(QString::fromStdString(textOf(v, "timestamp"))));
    } catch (const platform::CloudException&) {
      unreadable("timestamp");
    }
  }
  if (key == "stringValue") return Value(QString::fromStdString(textOf(v, "text")));
  if (key == "bytesValue") {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(textOf(v, "bytes")),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors, invalid characters fail the whole decode instead of being
    // skipped.
    if (!decoded) unreadable("bytes");
    return Value::bytes(*decoded);
  }
  if (key == "referenceValue") {
    QString path = QString::fromStdString(textOf(v, "reference"));
    const QString prefix = documentsPrefix(databaseName);
    // A reference outside this database does not match the prefix and is kept whole.
    if (path.startsWith(prefix)) path = path.mid(prefix.size());
    return Value::reference(path);
  }
  if (key == "geoPointValue") {
    if (!v.is_object()) unreadable("geographical point");
    // Zero coordinates are left out of the JSON form.
    return Value(GeoPoint{coordinate(v, "latitude"), coordinate(v, "longitude")});
  }
  if (key == "arrayValue") {
    if (!v.is_object()) unreadable("array");
    Array items;
    const auto values = v.find("values");
    if (values != v.end()) {
      if (!values->is_array()) unreadable("array");
      items.reserve(values->size());
      // Only a non-empty "values" at depth 100 or more triggers this. Empty arrays and field-less
      // maps need no check, because nothing below them is decoded.
      if (depth >= kMaxDepth) nestedTooDeep();
      for (const Json& item : *values) items.push_back(decodeAt(item, databaseName, depth + 1));
    }
    return Value(std::move(items));
  }
  if (key == "mapValue") {
    if (!v.is_object()) unreadable("map");
    const auto fields = v.find("fields");
    if (fields == v.end()) return Value(Map());
    if (depth >= kMaxDepth) nestedTooDeep();
    return Value(decodeFieldsAt(*fields, databaseName, depth + 1));
  }
  // An unknown kind is an internal error rather than a value that is quietly dropped.
  throw storeError(codes::internal, QStringLiteral("Unknown value kind \"%1\" in a store response.")
                                        .arg(QString::fromStdString(key)));
}

}  // namespace

// Public decoding starts at depth 0, so each level of arrays or maps adds one toward kMaxDepth.
Value decodeValue(const Json& json, const QString& databaseName) { return decodeAt(json, databaseName, 0); }

Map decodeFields(const Json& fields, const QString& databaseName) { return decodeFieldsAt(fields, databaseName, 0); }

}  // namespace store::firestore
