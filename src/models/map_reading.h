#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "models/local_date_time.h"
#include "platform/store/value.h"

// Lenient about what is missing, strict about kinds: a missing key or a null reads
// as the fallback; a value of another kind throws platform::TypeError.
namespace models::read {

QString text(const store::Map& map, const QString& key, const QString& fallback = {});
std::optional<QString> optionalText(const store::Map& map, const QString& key);
// A number of either kind; a real number is truncated toward zero. Missing: 0.
std::int64_t integer(const store::Map& map, const QString& key);
bool boolean(const store::Map& map, const QString& key, bool fallback);
// An ISO-8601 text; missing, null or unparsable: the current local time. A value
// that is not a text is a type error.
LocalDateTime dateTime(const store::Map& map, const QString& key);

// Turns a stored number into an integer the same way; other kinds are type errors.
std::int64_t toInteger(const store::Value& value, const QString& key = {});

}  // namespace models::read
