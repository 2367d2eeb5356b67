#pragma once

#include <QCoroTask>
#include <cstdint>
#include <limits>
#include <optional>

#include "models/map_reading.h"
#include "platform/store/document_store.h"

namespace services {

// Inside the transaction `tx`: the number after the one stored in the counter document
// `counter` (1 for a new counter), whose write joins the transaction. The counter keeps
// two keys, the last number drawn and the store's time of the draw, as the security
// rules expect of every counter.
inline void writeLastNumber(store::Transaction& tx, const store::DocumentReference& counter, std::int64_t number) {
  tx.set(counter,
         store::Map{{QStringLiteral("lastNumber"), number},
                    {QStringLiteral("updatedAt"), store::Value::serverTimestamp()}},
         store::SetOptions{.merge = true});
}

inline QCoro::Task<std::int64_t> drawNextNumber(store::Transaction& tx, store::DocumentReference counter) {
  const store::DocumentSnapshot snapshot = co_await tx.get(counter);
  const std::int64_t number = models::read::integer(snapshot.data(), QStringLiteral("lastNumber")) + 1;
  writeLastNumber(tx, counter, number);
  co_return number;
}

// The last number drawn from a counter that must never give a number twice: 0 for a
// counter not made yet; none when its document holds no usable number (missing, null,
// not a whole number, below 0, or one that cannot be followed), which counting on
// from would repeat or garble numbers already given.
inline std::optional<std::int64_t> lastNumberDrawn(const store::DocumentSnapshot& counter) {
  if (!counter.exists()) return 0;
  const store::Value* value = counter.data().find(QStringLiteral("lastNumber"));
  if (!value) return std::nullopt;
  std::int64_t number = 0;
  if (value->kind() == store::Value::Kind::Integer) {
    number = value->toInteger();
  } else if (value->kind() == store::Value::Kind::Double) {
    // A whole number stored as a real one (5.0) is still that number.
    const double d = value->toDouble();
    if (!(d >= 0 && d < 9007199254740992.0) || d != static_cast<double>(static_cast<std::int64_t>(d)))
      return std::nullopt;
    number = static_cast<std::int64_t>(d);
  } else {
    return std::nullopt;
  }
  if (number < 0 || number == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return number;
}

}  // namespace services
