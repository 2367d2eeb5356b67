#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/store/document_store.h"

// The lookup and the write shared by the five payment record services.
namespace services::payment_records {

inline store::CollectionReference collection(const store::DocumentStore& store, const QString& clubId,
                                             const QString& name) {
  return store.collection(QStringLiteral("clubs")).doc(clubId).collection(name);
}

// The first record that `query` finds, or none.
template <typename Record>
QCoro::Task<std::optional<Record>> findFirst(store::Query query) {
  const std::vector<store::DocumentSnapshot> docs = co_await query.limit(1).get();
  if (docs.empty()) co_return std::nullopt;
  co_return Record::fromMap(docs.front().id(), docs.front().data());
}

// Writes `payment` (whose amount is this payment's) with merge. Over a record found for
// the same key, the stored amount is added inside a transaction, so that the record
// keeps the member's total and two payments at once both count; without one, a new
// document is made. Returns the record as written.
template <typename Record>
QCoro::Task<Record> writePayment(store::DocumentStore store, store::CollectionReference records,
                                 std::optional<Record> found, Record payment) {
  if (!found) {
    const store::DocumentReference ref = records.doc();
    payment.id = ref.id();
    co_await ref.set(payment.toMap(), store::SetOptions{.merge = true});
    co_return payment;
  }
  const store::DocumentReference ref = records.doc(found->id);
  std::function<QCoro::Task<Record>(store::Transaction&)> body =
      [ref, payment](store::Transaction& tx) -> QCoro::Task<Record> {
    const store::DocumentSnapshot current = co_await tx.get(ref);
    Record total = payment;
    total.id = ref.id();
    if (current.exists()) total.amount += Record::fromMap(current.id(), current.data()).amount;
    tx.set(ref, total.toMap(), store::SetOptions{.merge = true});
    co_return total;
  };
  co_return co_await store.runTransaction(std::move(body));
}

}  // namespace services::payment_records
