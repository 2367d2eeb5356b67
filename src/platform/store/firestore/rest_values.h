#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "platform/store/value.h"

namespace store::firestore {

using Json = nlohmann::ordered_json;

// Encoding of values in the REST interface's JSON (google.firestore.v1.Value).
// `databaseName` is "projects/<p>/databases/(default)", which references carry.
Json encodeValue(const Value& value, const QString& databaseName);
Value decodeValue(const Json& json, const QString& databaseName);
// A document's "fields" object; server-timestamp sentinels are left out.
Json encodeFields(const Map& map, const QString& databaseName);
Map decodeFields(const Json& fields, const QString& databaseName);

QString formatTimestamp(const Timestamp& t);
// Throws invalid-argument for a text that is not an RFC 3339 time in UTC.
Timestamp parseTimestamp(const QString& text);

// One field path in the REST form: segments joined by ".", each quoted in
// backticks unless it is a plain identifier.
QString encodeFieldPath(const QStringList& segments);

inline QString toQString(const Json& j) { return QString::fromStdString(j.get<std::string>()); }
inline std::string toStd(const QString& s) { return s.toStdString(); }

}  // namespace store::firestore
