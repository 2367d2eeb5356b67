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

// While one exists, dateTime() still checks the value's kind but leaves the text
// unconverted and gives an invalid LocalDateTime. For computations over many records
// that use none of their dates (turning a text into a local time asks the system for
// the zone's rules each time). Reading fails exactly as it would otherwise. Keep it to
// synchronous code: never hold one across a co_await, where other reads may run.
class DatesUnread {
 public:
  DatesUnread();
  ~DatesUnread();
  DatesUnread(const DatesUnread&) = delete;
  DatesUnread& operator=(const DatesUnread&) = delete;
};

}  // namespace models::read
