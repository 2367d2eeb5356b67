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

// A payment looked up and ready to be written over its record: the document is
// chosen once (the record found for the key, or a new one), so that a transaction
// run again writes the same document.
template <typename Record>
struct PendingPayment {
  store::DocumentReference target;
  bool overStored = false;  // a record was found for the key
  Record payment;           // this payment's amount; its id is the target's
};

template <typename Record>
PendingPayment<Record> pending(const store::CollectionReference& records, const std::optional<Record>& found,
                               Record payment) {
  PendingPayment<Record> p;
  p.target = found ? records.doc(found->id) : records.doc();
  p.overStored = found.has_value();
  p.payment = std::move(payment);
  p.payment.id = p.target.id();
  return p;
}

// Inside a transaction, before its writes: the record to write, whose amount adds the
// stored one, so that the record keeps the member's total and two payments at once
// both count.
template <typename Record>
QCoro::Task<Record> totalIn(store::Transaction& tx, const PendingPayment<Record>& p) {
  Record total = p.payment;
  if (p.overStored) {
    const store::DocumentSnapshot current = co_await tx.get(p.target);
    if (current.exists()) total.amount += Record::fromMap(current.id(), current.data()).amount;
  }
  co_return total;
}

template <typename Record>
void writeIn(store::Transaction& tx, const PendingPayment<Record>& p, const Record& total) {
  tx.set(p.target, total.toMap(), store::SetOptions{.merge = true});
}

// Writes the payment with merge: over a stored record inside a transaction, a new
// record with one write. Returns the record as written.
template <typename Record>
QCoro::Task<Record> writePayment(store::DocumentStore store, PendingPayment<Record> p) {
  if (!p.overStored) {
    co_await p.target.set(p.payment.toMap(), store::SetOptions{.merge = true});
    co_return p.payment;
  }
  std::function<QCoro::Task<Record>(store::Transaction&)> body = [p](store::Transaction& tx) -> QCoro::Task<Record> {
    Record total = co_await totalIn(tx, p);
    writeIn(tx, p, total);
    co_return total;
  };
  co_return co_await store.runTransaction(std::move(body));
}

}  // namespace services::payment_records
