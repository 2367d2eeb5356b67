// Recording a payment on the embedded store: the kind's record, the journal entry
// and the numbered receipt, written together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "finance_records/store_fixture.h"
#include "payment_fixtures.h"
#include "platform/core/errors.h"
#include "services/financial_transaction_service.h"
#include "services/payment_receipt_service.h"

namespace {

using paymenttest::at;
using paymenttest::payment;
using services::PaymentRecordingService;
using services::PaymentRecordKind;
using store::Value;

// The embedded store, on which writing a receipt fails while `failing` is set, as a
// lost connection or a full disk would make it fail; the other writes pass.
class FailingBackend : public financetest::InterposingBackend {
 public:
  using InterposingBackend::InterposingBackend;
  // While this is set, each commit that carries a receipt write throws; a test clears it so that a
  // retry can go through.
  bool failing = true;
  // Counts every commit call, plain or transactional, including the ones that then throw.
  int commits = 0;

  // The check runs before the write is handed on, so a rejected batch never reaches the store
  // underneath.
  QCoro::Task<void> commit(std::vector<store::Write> w) override {
    check(w);
    co_await InterposingBackend::commit(std::move(w));
  }
  // Transactional commits get the same check as plain ones, so a failure shows whichever path the
  // service takes.
  QCoro::Task<void> commitTransaction(store::TransactionContext& tx, std::vector<store::Write> w) override {
    check(w);
    co_await InterposingBackend::commitTransaction(tx, std::move(w));
  }

 private:
  // Counts the commit first, then throws a CloudException with the unavailable code if any write's
  // path lies under /payment_receipts/; batches without a receipt pass even while `failing` is
  // set.
  void check(const std::vector<store::Write>& writes) {
    ++commits;
    const bool receipt = std::any_of(writes.begin(), writes.end(), [](const store::Write& w) {
      return w.path.contains(QStringLiteral("/payment_receipts/"));
    });
    if (failing && receipt)
      throw platform::CloudException(QStringLiteral("cloud_firestore"), store::codes::unavailable,
                                     QStringLiteral("The service is currently unavailable."));
  }
};

class PaymentRecording : public financetest::StoreTest {
 protected:
  // Number of documents in one of the club's collections, named by a Latin-1 string.
  std::size_t count(const char* collection) { return all(clubCollection(QString::fromLatin1(collection))).size(); }
};

TEST_F(PaymentRecording, WritesTheRecordTheEntryAndTheNumberedReceipt) {
  const auto p = payment(at(2026, 3, 5, 14, 7, 9, 123), 5000);
  const models::PaymentReceipt written = testsupport::wait(PaymentRecordingService(db()).recordPayment(p));
  // In a fresh store the first receipt of 2026 is numbered 000001.
  EXPECT_EQ(written.receiptNumber, QStringLiteral("REC-2026-000001"));

  const store::Map entry = stored(clubCollection(QStringLiteral("financial_transactions")).doc(p.entry.id));
  // The journal entry is stored field for field as given, under its own id.
  EXPECT_EQ(entry, p.entry.toMap());
  // The returned receipt is the one passed in, with only the drawn number added.
  models::PaymentReceipt expected = p.receipt;
  expected.receiptNumber = written.receiptNumber;
  EXPECT_EQ(written, expected);
  EXPECT_EQ(stored(clubCollection(QStringLiteral("payment_receipts")).doc(p.receipt.id)), expected.toMap());
  // A new receipt reads back with an empty printedAt value.
  EXPECT_EQ(stored(clubCollection(QStringLiteral("payment_receipts")).doc(p.receipt.id)).value(QStringLiteral("printedAt")),
            Value());

  const auto records = all(clubCollection(QStringLiteral("training_payments")));
  ASSERT_EQ(records.size(), 1u);
  const store::Map& record = records[0].data();
  EXPECT_EQ(record.value(QStringLiteral("amount")), Value(5000));
  EXPECT_EQ(record.value(QStringLiteral("month")), Value(3));
  EXPECT_EQ(record.value(QStringLiteral("year")), Value(2026));
  // The season comes from the payment's moment: 2026 gives 2026-2027.
  EXPECT_EQ(record.value(QStringLiteral("season")), Value(QStringLiteral("2026-2027")));
  // paidAt holds the ISO text of the entry's date.
  EXPECT_EQ(record.value(QStringLiteral("paidAt")), Value(p.entry.transactionDate.toIsoText()));
  EXPECT_EQ(record.value(QStringLiteral("recordedBy")), Value(QStringLiteral("tres1")));

  // A second payment of the same month goes over the same record, which keeps the total.
  const auto second = payment(at(2026, 3, 20), 2000);
  // The counter goes on from the first payment: 000002.
  EXPECT_EQ(testsupport::wait(PaymentRecordingService(db()).recordPayment(second)).receiptNumber,
            QStringLiteral("REC-2026-000002"));
  const auto after = all(clubCollection(QStringLiteral("training_payments")));
  ASSERT_EQ(after.size(), 1u);
  // The month's record gathers 5000 + 2000 = 7000, while entries and receipts stay one per
  // payment.
  EXPECT_EQ(after[0].get(QStringLiteral("amount")), Value(7000));
  EXPECT_EQ(count("financial_transactions"), 2u);
  EXPECT_EQ(count("payment_receipts"), 2u);
}

TEST_F(PaymentRecording, EachKindKeepsItsOwnRecord) {
  struct Case {
    PaymentRecordKind kind;
    const char* collection;  // nullptr: no record
    const char* key;
    Value value;
  };
  // Training keeps month 3, grade keeps "Jaune" and belt keeps "Verte" from the helper. Insurance
  // and registration are checked only on amount and paid. `none` writes no record but still one
  // entry and one receipt.
  const Case cases[] = {
      {PaymentRecordKind::insurance, "insurance_payments", nullptr, {}},
      {PaymentRecordKind::registration, "registration_payments", nullptr, {}},
      {PaymentRecordKind::training, "training_payments", "month", Value(3)},
      {PaymentRecordKind::grade, "grade_payments", "grade", Value(QStringLiteral("Jaune"))},
      {PaymentRecordKind::belt, "belt_payments", "belt", Value(QStringLiteral("Verte"))},
      {PaymentRecordKind::none, nullptr, nullptr, {}},
  };
  const char* collections[] = {"insurance_payments", "registration_payments", "training_payments", "grade_payments",
                               "belt_payments"};
  for (const Case& c : cases) {
    // Each case starts from an empty store, so each count starts at zero and each receipt is that
    // store's first.
    freshStore();
    SCOPED_TRACE(c.collection ? c.collection : "no record");
    testsupport::wait(PaymentRecordingService(db()).recordPayment(payment(at(2026, 3, 5), 12000, c.kind)));
    for (const char* collection : collections) {
      const auto docs = all(clubCollection(QString::fromLatin1(collection)));
      // Only the case's own collection should hold one document. Every other collection holds
      // none, and so do all five for `none`.
      const bool expected = c.collection && QLatin1String(collection) == QLatin1String(c.collection);
      ASSERT_EQ(docs.size(), expected ? 1u : 0u) << collection;
      if (expected) {
        EXPECT_EQ(docs[0].get(QStringLiteral("amount")), Value(12000));
        EXPECT_EQ(docs[0].get(QStringLiteral("paid")), Value(true));
        if (c.key) {
          EXPECT_EQ(docs[0].get(QString::fromLatin1(c.key)), c.value);
        }
      }
    }
    // Whatever the kind, exactly one entry and one receipt are written.
    EXPECT_EQ(count("financial_transactions"), 1u);
    EXPECT_EQ(count("payment_receipts"), 1u);
  }
}

TEST_F(PaymentRecording, AFailedSaveLeavesNothingAndItsRetryWritesOnce) {
  // The failing backend wraps the test's engine, so it sees the same data as db(). The earlier
  // payment below goes through db() and so bypasses the failure.
  const auto backend = std::make_shared<FailingBackend>(engine());
  store::DocumentStore failing(backend);
  // A record from an earlier payment, so that the failed save would have gone over it.
  testsupport::wait(PaymentRecordingService(db()).recordPayment(payment(at(2026, 3, 1), 1000)));
  const store::Map recordBefore = all(clubCollection(QStringLiteral("training_payments")))[0].data();

  const auto p = payment(at(2026, 3, 5), 2000);
  try {
    // This save fails because its batch holds the receipt write.
    testsupport::wait(PaymentRecordingService(failing).recordPayment(p));
    ADD_FAILURE() << "the save reports its failure";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), store::codes::unavailable);
  }
  // A single commit shows that entry, record, counter and receipt go together, so the refused
  // receipt write takes all of them down.
  EXPECT_EQ(backend->commits, 1) << "one commit holds every write";
  EXPECT_FALSE(exists(clubCollection(QStringLiteral("financial_transactions")).doc(p.entry.id)));
  EXPECT_FALSE(exists(clubCollection(QStringLiteral("payment_receipts")).doc(p.receipt.id)));
  EXPECT_EQ(all(clubCollection(QStringLiteral("training_payments")))[0].data(), recordBefore);
  // The counter is still at 1: the number drawn for the failed save is not kept.
  EXPECT_EQ(stored(clubCollection(QStringLiteral("counters")).doc(QStringLiteral("receipts_2026")))
                .value(QStringLiteral("lastNumber")),
            Value(1))
      << "no number is used up";

  // The user saves again, later: one entry and one receipt more, the record counted once.
  backend->failing = false;
  // The retry is built at 10:00:05, so its entry and receipt ids differ from those of the failed
  // payment.
  const auto retry = payment(at(2026, 3, 5, 10, 0, 5), 2000);
  // The retry takes number 2, the one the failed save had drawn.
  EXPECT_EQ(testsupport::wait(PaymentRecordingService(failing).recordPayment(retry)).receiptNumber,
            QStringLiteral("REC-2026-000002"));
  EXPECT_EQ(count("financial_transactions"), 2u);
  EXPECT_EQ(count("payment_receipts"), 2u);
  // 1000 + 2000 = 3000: the failed attempt added nothing to the record.
  EXPECT_EQ(all(clubCollection(QStringLiteral("training_payments")))[0].get(QStringLiteral("amount")), Value(3000));
}

TEST_F(PaymentRecording, AReceiptCounterThatCannotBeCountedOnFailsThePaymentAndWritesNothing) {
  struct Case {
    const char* what;
    std::optional<store::Map> counter;  // none: no counter document yet
    std::optional<QString> number;       // none: the payment fails
  };
  // A missing counter, or one holding a non-negative whole number, integer or real, lets numbering
  // go on (41 gives 000042). A missing or null field, a negative number, a fraction, text, a flag,
  // or the int64 maximum, which has no next number, fails the payment.
  const Case cases[] = {
      {"no counter yet", std::nullopt, QStringLiteral("REC-2026-000001")},
      {"a counter at 0", store::Map{{"lastNumber", 0}}, QStringLiteral("REC-2026-000001")},
      {"a counter at 41", store::Map{{"lastNumber", 41}}, QStringLiteral("REC-2026-000042")},
      {"a whole number stored as a real one", store::Map{{"lastNumber", 41.0}}, QStringLiteral("REC-2026-000042")},
      {"no number", store::Map{{"updatedAt", "2026-01-01T00:00:00.000"}}, std::nullopt},
      {"a null number", store::Map{{"lastNumber", Value()}}, std::nullopt},
      {"a negative number", store::Map{{"lastNumber", -5}}, std::nullopt},
      {"a fraction", store::Map{{"lastNumber", 3.5}}, std::nullopt},
      {"a negative real number", store::Map{{"lastNumber", -2.0}}, std::nullopt},
      {"a text", store::Map{{"lastNumber", "12"}}, std::nullopt},
      {"a flag", store::Map{{"lastNumber", true}}, std::nullopt},
      {"the largest number", store::Map{{"lastNumber", std::numeric_limits<std::int64_t>::max()}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty store before the earlier payment is made again.
    freshStore();
    const store::DocumentReference counter =
        clubCollection(QStringLiteral("counters")).doc(QStringLiteral("receipts_2026"));
    // A record from an earlier payment, which the failed save would have gone over.
    testsupport::wait(PaymentRecordingService(db()).recordPayment(payment(at(2026, 1, 10), 1000)));
    const store::Map recordBefore = all(clubCollection(QStringLiteral("training_payments")))[0].data();
    // The case's counter document overwrites the one just written, or the counter is removed for
    // the no-counter case.
    if (c.counter)
      put(counter, *c.counter);
    else
      testsupport::wait(counter.remove());

    const auto p = payment(at(2026, 3, 5), 2000);
    if (c.number) {
      EXPECT_EQ(testsupport::wait(PaymentRecordingService(db()).recordPayment(p)).receiptNumber, *c.number);
      // Two receipts: the earlier payment's and this one.
      EXPECT_EQ(count("payment_receipts"), 2u);
      continue;
    }
    try {
      testsupport::wait(PaymentRecordingService(db()).recordPayment(p));
      ADD_FAILURE() << "the payment fails";
    } catch (const platform::GeneralException& e) {
      // The exact text includes the "Exception: " prefix.
      EXPECT_EQ(e.text(), QStringLiteral("Exception: Le compteur des reçus de 2026 est endommagé : le paiement "
                                         "n’a pas été enregistré."));
    }
    // Counts stay at the earlier payment's one entry and one receipt.
    EXPECT_EQ(count("financial_transactions"), 1u);
    EXPECT_EQ(count("payment_receipts"), 1u);
    EXPECT_FALSE(exists(clubCollection(QStringLiteral("financial_transactions")).doc(p.entry.id)));
    EXPECT_FALSE(exists(clubCollection(QStringLiteral("payment_receipts")).doc(p.receipt.id)));
    EXPECT_EQ(all(clubCollection(QStringLiteral("training_payments"))).size(), 1u);
    EXPECT_EQ(all(clubCollection(QStringLiteral("training_payments")))[0].data(), recordBefore);
    // Every failing case has a counter document, so it is compared unchanged.
    EXPECT_EQ(stored(counter), *c.counter) << "the counter is left as it was";
  }
}

// A receipt number is REC, the year and the count padded with zeros to six digits.
TEST(ReceiptNumberForm, SixDigitsAtLeast) {
  EXPECT_EQ(services::PaymentReceiptService::formatReceiptNumber(2026, 1), QStringLiteral("REC-2026-000001"));
  EXPECT_EQ(services::PaymentReceiptService::formatReceiptNumber(2026, 999999), QStringLiteral("REC-2026-999999"));
  // Past a million receipts in a year the number grows rather than repeat.
  EXPECT_EQ(services::PaymentReceiptService::formatReceiptNumber(2027, 1000000), QStringLiteral("REC-2027-1000000"));
}

}  // namespace
