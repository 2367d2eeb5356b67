#pragma once

#include <QCoroTask>
#include <cstdint>

#include "models/map_reading.h"
#include "platform/store/document_store.h"

namespace services {

// Inside the transaction `tx`: the number after the one stored in the counter document
// `counter` (1 for a new counter), whose write joins the transaction. The counter keeps
// two keys, the last number drawn and the store's time of the draw, as the security
// rules expect of every counter.
inline QCoro::Task<std::int64_t> drawNextNumber(store::Transaction& tx, store::DocumentReference counter) {
  const store::DocumentSnapshot snapshot = co_await tx.get(counter);
  const std::int64_t number = models::read::integer(snapshot.data(), QStringLiteral("lastNumber")) + 1;
  tx.set(counter,
         store::Map{{QStringLiteral("lastNumber"), number},
                    {QStringLiteral("updatedAt"), store::Value::serverTimestamp()}},
         store::SetOptions{.merge = true});
  co_return number;
}

}  // namespace services
