// Receipt numbers on each back end: one counter per club and year, drawn in the
// payment's transaction, so that two machines saving at once never share a number.
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "payment_fixtures.h"
#include "services/payment_receipt_service.h"
#include "store/store_harness.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using paymenttest::at;
using paymenttest::payment;
using services::PaymentRecordingService;

class ReceiptNumbers : public ::testing::TestWithParam<testsupport::StoreImplementation> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_harness = GetParam().make(m_dir.path());
    if (!m_harness) {
      if (GetParam().skipReason && !GetParam().skipReason().isEmpty())
        GTEST_SKIP() << GetParam().skipReason().toStdString();
      FAIL() << "the back end did not start";
    }
  }

  QString number(store::DocumentStore db, const services::PaymentToRecord& p) {
    return testsupport::wait(PaymentRecordingService(db).recordPayment(p)).receiptNumber;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<testsupport::StoreHarness> m_harness;
};

TEST_P(ReceiptNumbers, FollowOnWithinAYearAndStartAgainWithTheNext) {
  store::DocumentStore db = m_harness->client();
  const QRegularExpression form(QStringLiteral("^REC-\\d{4}-\\d{6}$"));
  const QStringList numbers = {
      number(db, payment(at(2026, 12, 31, 23, 59, 59, 998), 5000)),
      number(db, payment(at(2026, 12, 31, 23, 59, 59, 999), 5000, services::PaymentRecordKind::none)),
      number(db, payment(at(2027, 1, 1, 0, 0, 0, 0), 5000)),
      number(db, payment(at(2027, 1, 1, 0, 0, 0, 1), 5000, services::PaymentRecordKind::insurance)),
      // A receipt dated in the previous year (a machine whose clock lags) goes on from that year's count.
      number(db, payment(at(2026, 12, 31, 23, 59, 58, 0), 5000)),
  };
  EXPECT_EQ(numbers, (QStringList{"REC-2026-000001", "REC-2026-000002", "REC-2027-000001", "REC-2027-000002",
                                  "REC-2026-000003"}));
  for (const QString& n : numbers) EXPECT_TRUE(form.match(n).hasMatch()) << n.toStdString();
  // The counters belong to the club.
  EXPECT_EQ(testsupport::wait(db.doc(QStringLiteral("clubs/C1/counters/receipts_2026")).get()).get(QStringLiteral("lastNumber")),
            store::Value(3));
  EXPECT_EQ(number(db, [&] {
              auto p = payment(at(2026, 6, 1), 1000);
              p.entry.clubId = p.receipt.clubId = QStringLiteral("C2");
              return p;
            }()),
            QStringLiteral("REC-2026-000001"))
      << "another club counts on its own";
}

TEST_P(ReceiptNumbers, TwoWritersAtOnceNeverShareANumber) {
  store::DocumentStore first = m_harness->client();
  store::DocumentStore second = m_harness->otherClient();
  // Four saves in flight together, two from each machine, over the same member's
  // record; each round of contention lets at least one through.
  std::vector<QCoro::Task<models::PaymentReceipt>> saves;
  for (int i = 0; i < 4; ++i) {
    const services::PaymentToRecord p = payment(at(2026, 3, 5, 10, 0, 0, i), 1000);
    saves.push_back(PaymentRecordingService(i % 2 ? second : first).recordPayment(p));
  }
  std::set<QString> numbers;
  for (auto& save : saves) numbers.insert(testsupport::wait(save).receiptNumber);
  EXPECT_EQ(numbers, (std::set<QString>{"REC-2026-000001", "REC-2026-000002", "REC-2026-000003", "REC-2026-000004"}));
  const auto receipts = testsupport::wait(first.collection(QStringLiteral("clubs/C1/payment_receipts")).get());
  const auto entries = testsupport::wait(first.collection(QStringLiteral("clubs/C1/financial_transactions")).get());
  EXPECT_EQ(receipts.size(), 4u);
  EXPECT_EQ(entries.size(), 4u);
  const auto records = testsupport::wait(first.collection(QStringLiteral("clubs/C1/training_payments")).get());
  std::int64_t total = 0;
  for (const auto& r : records) total += r.get(QStringLiteral("amount")).toInteger();
  EXPECT_EQ(total, 4000) << "every payment counts once in the member's record";
}

INSTANTIATE_TEST_SUITE_P(Backends, ReceiptNumbers, ::testing::ValuesIn(testsupport::conformanceImplementations()),
                         [](const auto& info) { return info.param.name.toStdString(); });

}  // namespace
