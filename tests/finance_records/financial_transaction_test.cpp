/*
 * Tests FinancialTransaction's map conversion and type names, and FinancialTransactionService's
 * add, list, season filter and delete against the StoreTest fixture. The record tests cover name
 * round trips, the fallback to training for unknown kinds, lenient defaults, TypeError for wrong
 * kinds, and FormatException for amounts below zero. The service tests write journal entries, then
 * check newest-first order, exact season matching, and that one unreadable entry fails a whole
 * list. A large-journal test writes 12001 entries and checks that reading them in parts gives the
 * same order and the same first failure as reading them one by one.
 */
#include "models/financial_transaction.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "services/financial_transaction_service.h"
#include "store_fixture.h"

namespace {

using models::FinancialTransaction;
using models::FinancialTransactionType;
using models::LocalDateTime;
using services::FinancialTransactionService;
using store::Map;
using store::Value;

// Dereferences the parse result, so it must only be called with valid ISO date-time literals.
LocalDateTime at(const char* iso) { return *LocalDateTime::parse(QString::fromLatin1(iso)); }

// Builds a complete entry for club C1, student S1 and recorder U1, defaulting to a training
// payment of 5000, so each test states only what it varies.
FinancialTransaction entry(const QString& id, const QString& season, const char* date,
                           FinancialTransactionType type = FinancialTransactionType::training,
                           std::int64_t amount = 5000) {
  FinancialTransaction t;
  t.id = id;
  t.clubId = QStringLiteral("C1");
  t.studentId = QStringLiteral("S1");
  t.season = season;
  t.type = type;
  t.reference = QStringLiteral("Mars 2026");
  t.amount = amount;
  t.transactionDate = at(date);
  t.recordedBy = QStringLiteral("U1");
  return t;
}

// For every kind, the name written by financialTransactionTypeName must read back to the same kind
// through fromMap.
TEST(FinancialTransactionTypeNames, EveryKindReadsBackFromItsName) {
  const std::pair<FinancialTransactionType, const char*> names[] = {
      {FinancialTransactionType::insurance, "insurance"},
      {FinancialTransactionType::training, "training"},
      {FinancialTransactionType::registration, "registration"},
      {FinancialTransactionType::reRegistration, "reRegistration"},
      {FinancialTransactionType::dobok, "dobok"},
      {FinancialTransactionType::licenseInsurance, "licenseInsurance"},
      {FinancialTransactionType::passport, "passport"},
      {FinancialTransactionType::reinsurance, "reinsurance"},
      {FinancialTransactionType::grade, "grade"},
      {FinancialTransactionType::belt, "belt"},
  };
  for (const auto& [type, name] : names) {
    EXPECT_EQ(models::financialTransactionTypeName(type), QString::fromLatin1(name));
    const Map map{{"type", name}};
    EXPECT_EQ(FinancialTransaction::fromMap(QStringLiteral("T"), map).type, type) << name;
  }
}

TEST(FinancialTransactionRecord, UnknownKindsReadAsTraining) {
  const Map maps[] = {Map{{"type", "Insurance"}}, Map{{"type", ""}}, Map{}, Map{{"type", Value()}},
                      Map{{"type", "insurance "}}};
  for (const Map& map : maps) {
    EXPECT_EQ(FinancialTransaction::fromMap(QStringLiteral("T"), map).type, FinancialTransactionType::training);
  }
}

// The map omits the id and keeps microsecond precision. Reading it back with the id given
// separately must rebuild an equal record.
TEST(FinancialTransactionRecord, WritesItsKeysInOrder) {
  const FinancialTransaction t = entry(QStringLiteral("S1_1"), QStringLiteral("2025-2026"),
                                       "2026-03-05T14:07:09.123456", FinancialTransactionType::licenseInsurance, 12000);
  const Map map = t.toMap();
  EXPECT_EQ(map, (Map{{"clubId", "C1"},
                      {"studentId", "S1"},
                      {"season", "2025-2026"},
                      {"type", "licenseInsurance"},
                      {"reference", "Mars 2026"},
                      {"amount", 12000},
                      {"transactionDate", "2026-03-05T14:07:09.123456"},
                      {"recordedBy", "U1"}}));
  EXPECT_EQ(FinancialTransaction::fromMap(t.id, map), t);
}

// 5000.7 is truncated to 5000, an unparsable date falls back to the current time, and missing
// texts and amounts read as "" and 0.
TEST(FinancialTransactionRecord, ReadsLeniently) {
  const LocalDateTime before = LocalDateTime::now();
  const FinancialTransaction t =
      FinancialTransaction::fromMap(QStringLiteral("T"), Map{{"amount", 5000.7}, {"transactionDate", "bientôt"}});
  EXPECT_EQ(t.id, "T");
  EXPECT_EQ(t.amount, 5000);
  EXPECT_EQ(t.clubId, "");
  EXPECT_EQ(t.season, "");
  EXPECT_GE(t.transactionDate, before);
  EXPECT_EQ(FinancialTransaction::fromMap(QStringLiteral("T"), Map{}).amount, 0);
}

TEST(FinancialTransactionRecord, ValuesOfAnotherKindAreTypeErrors) {
  const Map bad[] = {Map{{"amount", "5000"}}, Map{{"type", 3}}, Map{{"season", 2025}}, Map{{"recordedBy", true}},
                     Map{{"transactionDate", 1.5}}};
  for (const Map& map : bad) EXPECT_THROW(FinancialTransaction::fromMap(QStringLiteral("T"), map), platform::TypeError);
}

// Integers below zero and doubles at or below -1 throw FormatException. Doubles strictly between
// -1 and 0 truncate to 0 and are accepted. For example, -5000.7 truncates to -5000 and throws,
// while -0.5 becomes 0.
TEST(FinancialTransactionRecord, AnAmountBelowZeroIsADamagedEntry) {
  for (const Value& amount : {Value(-1), Value(-5000), Value(-0.5), Value(-5000.7)}) {
    SCOPED_TRACE(amount.kind() == Value::Kind::Double ? amount.toDouble() : double(amount.toInteger()));
    const Map map{{"type", "training"}, {"amount", amount}};
    if (amount.kind() == Value::Kind::Double && amount.toDouble() > -1) {
      // Truncated toward zero, -0.5 is 0: no amount below 0 is stored.
      EXPECT_EQ(FinancialTransaction::fromMap(QStringLiteral("T"), map).amount, 0);
      continue;
    }
    EXPECT_THROW(FinancialTransaction::fromMap(QStringLiteral("T"), map), platform::FormatException);
    // amountFromMap applies the same check on its own, so callers reading only the amount see the
    // same failure.
    EXPECT_THROW(FinancialTransaction::amountFromMap(map), platform::FormatException);
  }
  EXPECT_EQ(FinancialTransaction::fromMap(QStringLiteral("T"), Map{{"amount", 0}}).amount, 0);
}

class FinancialTransactionServiceTest : public financetest::StoreTest {
 protected:
  // All service tests write and read the club's financial_transactions collection.
  store::CollectionReference journal() { return clubCollection(QStringLiteral("financial_transactions")); }
  std::vector<QString> ids(const std::vector<FinancialTransaction>& entries) {
    std::vector<QString> result;
    for (const auto& e : entries) result.push_back(e.id);
    return result;
  }
};

// addTransaction writes the whole document rather than merging, so the stored "old" key must
// disappear.
TEST_F(FinancialTransactionServiceTest, AddReplacesAnEntryStoredUnderTheSameIdentifier) {
  put(journal().doc("S1_1"), Map{{"amount", 1}, {"old", true}});
  FinancialTransactionService service(db());
  const FinancialTransaction t = entry(QStringLiteral("S1_1"), QStringLiteral("2025-2026"), "2026-03-05T10:00:00.000");
  testsupport::wait(service.addTransaction(t));
  EXPECT_EQ(stored(journal().doc("S1_1")), t.toMap());
}

// Both lists sort by transactionDate, newest first. History includes entry c from another season.
// Entry d is 1 ms after a, so it sorts before a.
TEST_F(FinancialTransactionServiceTest, ListsAreNewestFirst) {
  FinancialTransactionService service(db());
  for (const FinancialTransaction& t :
       {entry("a", "2025-2026", "2026-01-10T09:00:00.000"), entry("b", "2025-2026", "2026-03-01T09:00:00.000"),
        entry("c", "2024-2025", "2026-02-01T09:00:00.000"), entry("d", "2025-2026", "2026-01-10T09:00:00.001")}) {
    testsupport::wait(service.addTransaction(t));
  }
  EXPECT_EQ(ids(testsupport::wait(service.getHistory("C1"))), (std::vector<QString>{"b", "c", "d", "a"}));
  EXPECT_EQ(ids(testsupport::wait(service.getSeasonHistory("C1", "2025-2026"))), (std::vector<QString>{"b", "d", "a"}));
}

// A season with a trailing space does not match. Unknown seasons and clubs give empty lists rather
// than errors.
TEST_F(FinancialTransactionServiceTest, SeasonHistoryComparesTheSeasonExactly) {
  FinancialTransactionService service(db());
  testsupport::wait(service.addTransaction(entry("a", "2025-2026 ", "2026-01-10T09:00:00.000")));
  testsupport::wait(service.addTransaction(entry("b", "2025-2026", "2026-01-10T09:00:00.000")));
  EXPECT_EQ(ids(testsupport::wait(service.getSeasonHistory("C1", "2025-2026"))), (std::vector<QString>{"b"}));
  EXPECT_TRUE(testsupport::wait(service.getSeasonHistory("C1", "2026-2027")).empty());
  EXPECT_TRUE(testsupport::wait(service.getHistory("C2")).empty());
}

// A single entry with a text amount makes each list throw instead of being skipped.
TEST_F(FinancialTransactionServiceTest, AnUnreadableEntryFailsTheList) {
  put(journal().doc("bad"), Map{{"season", "2025-2026"}, {"amount", "5000"}});
  FinancialTransactionService service(db());
  EXPECT_THROW(testsupport::wait(service.getHistory("C1")), platform::TypeError);
  EXPECT_THROW(testsupport::wait(service.getSeasonHistory("C1", "2025-2026")), platform::TypeError);
}

// A large journal is read into entries in parts side by side: the list is the same as
// one read entry after entry, and the first entry that cannot be read, in the store's
// order, fails it as it was thrown.
TEST_F(FinancialTransactionServiceTest, ALargeJournalReadInPartsKeepsItsOrderAndItsFirstFailure) {
  FinancialTransactionService service(db());
  // With i % 3 == 0 marking the other season, entries 0, 3, …, 11999 (4001 of them) move to
  // 2024-2025. This leaves 8000 for the count check below.
  const int count = 12001;
  std::vector<FinancialTransaction> written;
  store::WriteBatch batch = db().batch();
  for (int i = 0; i < count; ++i) {
    // Moments repeat, so that equal moments meet across the parts.
    const int ms = (i * 7919) % 3001;
    const LocalDateTime moment =
        *LocalDateTime::parse(QString::asprintf("2025-09-01T08:00:%02d.%03d", ms / 1000, ms % 1000));
    // i % 50 spreads entries over 50 student prefixes. For example, i = 51 gives the id "S1_51".
    FinancialTransaction t = entry(QStringLiteral("S%1_%2").arg(i % 50).arg(i), QStringLiteral("2025-2026"),
                                   "2025-09-01T08:00:00.000");
    t.transactionDate = moment;
    if (i % 3 == 0) t.season = QStringLiteral("2024-2025");
    batch.set(journal().doc(t.id), t.toMap());
    written.push_back(t);
  }
  testsupport::wait(batch.commit());
  // The expected order: every entry read alone, then sorted as the service sorts.
  std::vector<FinancialTransaction> expected;
  for (const store::DocumentSnapshot& doc : all(journal()))
    expected.push_back(FinancialTransaction::fromMap(doc.id(), doc.data()));
  // The sort must be stable. Entries with equal moments then keep the store's order, which the
  // service's result is compared against position by position.
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    return a.transactionDate.toMicrosecondsSinceEpoch() > b.transactionDate.toMicrosecondsSinceEpoch();
  });
  const std::vector<FinancialTransaction> history = testsupport::wait(service.getHistory("C1"));
  ASSERT_EQ(history.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < history.size(); ++i) {
    ASSERT_EQ(history[i].transactionDate, expected[i].transactionDate) << i;
    // Each listed entry's full map must match what was written under its id, not just its date.
    ASSERT_EQ(history[i].toMap(), [&] {
      const auto it = std::find_if(written.begin(), written.end(), [&](const auto& w) { return w.id == history[i].id; });
      return it->toMap();
    }()) << i;
  }
  const std::vector<FinancialTransaction> season = testsupport::wait(service.getSeasonHistory("C1", "2025-2026"));
  // (12001 + 2) / 3 = 4001, the number of entries moved to the other season, so 8000 remain.
  ASSERT_EQ(season.size(), static_cast<std::size_t>(count - (count + 2) / 3));
  for (std::size_t i = 1; i < season.size(); ++i)
    ASSERT_GE(season[i - 1].transactionDate.toMicrosecondsSinceEpoch(),
              season[i].transactionDate.toMicrosecondsSinceEpoch());

  // A text amount (a type error) written before an amount below 0 (a damaged entry),
  // in the last part, then the other way round in the first part of another club.
  put(journal().doc("zz_text"), Map{{"season", "2025-2026"}, {"amount", "5000"}});
  put(journal().doc("zz_below"), Map{{"season", "2025-2026"}, {"amount", -5}});
  // C1 holds both a text amount and an amount below zero. The test expects the TypeError, the
  // failure of the entry the store lists first.
  EXPECT_THROW(testsupport::wait(service.getHistory("C1")), platform::TypeError);
  const store::CollectionReference other = clubCollection(QStringLiteral("financial_transactions"), "C2");
  put(other.doc("below"), Map{{"amount", -5}});
  put(other.doc("text"), Map{{"amount", "5000"}});
  store::WriteBatch more = db().batch();
  // toMap carries no id, so every copy of entry "x" is stored under its own E-numbered document
  // id.
  for (int i = 0; i < count; ++i) more.set(other.doc(QStringLiteral("E%1").arg(i)), entry("x", "2025-2026", "2026-01-10T09:00:00.000").toMap());
  testsupport::wait(more.commit());
  // C2 holds the same two kinds of damage, plus 12001 valid entries. Here the below-zero
  // FormatException is expected first, in line with the store's order of the two ids.
  EXPECT_THROW(testsupport::wait(service.getHistory("C2")), platform::FormatException);
}

// Deleting a journal entry must not touch the club's training_payments records, even for the same
// student.
TEST_F(FinancialTransactionServiceTest, DeleteRemovesTheEntryOnly) {
  FinancialTransactionService service(db());
  testsupport::wait(service.addTransaction(entry("S1_1", "2025-2026", "2026-01-10T09:00:00.000")));
  const auto record = clubCollection(QStringLiteral("training_payments")).doc("P1");
  put(record, Map{{"studentId", "S1"}, {"amount", 5000}});
  testsupport::wait(service.deleteTransaction("C1", "S1_1"));
  EXPECT_FALSE(exists(journal().doc("S1_1")));
  EXPECT_TRUE(exists(record));
}

}  // namespace
