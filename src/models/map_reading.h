#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A stored amount of money: integer() and, since no payment is below 0, a negative
// value is a damaged record (platform::FormatException), as a text there is.
std::int64_t amount(const store::Map& map, const QString& key);
std::int64_t amount(const store::Value* value, QStringView key);

// Turns a stored number into an integer the same way; other kinds are type errors.
std::int64_t toInteger(const store::Value& value, const QString& key = {});

// The same rules for a value already found (nullptr when the key is missing); `key`
// names it in a type error.
QString text(const store::Value* value, QStringView key, const QString& fallback = {});
std::optional<QString> optionalText(const store::Value* value, QStringView key);
std::int64_t integer(const store::Value* value, QStringView key);
bool boolean(const store::Value* value, QStringView key, bool fallback);
LocalDateTime dateTime(const store::Value* value, QStringView key);

// The values under `keys` (nullptr where missing), found in one pass over the map: a
// record that reads many keys looks each up once, and a map stored in the record's
// own key order matches each key at its first try.
inline bool sameKey(QStringView wanted, const QString& key) {
  return wanted.size() == key.size() &&
         std::memcmp(wanted.data(), key.constData(), static_cast<std::size_t>(key.size()) * sizeof(QChar)) == 0;
}

template <std::size_t N>
std::array<const store::Value*, N> fields(const store::Map& map, const std::array<QStringView, N>& keys) {
  std::array<const store::Value*, N> found{};
  const std::size_t size = map.size();
  for (std::size_t i = 0; i < size; ++i) {
    const QString& key = map.keyAt(i);
    if (i < N && !found[i] && sameKey(keys[i], key)) {
      found[i] = &map.valueAt(i);
      continue;
    }
    for (std::size_t k = 0; k < N; ++k) {
      if (!found[k] && sameKey(keys[k], key)) {
        found[k] = &map.valueAt(i);
        break;
      }
    }
  }
  return found;
}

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
