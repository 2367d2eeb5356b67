/*
 * Tests the member debts and the season dashboard on the embedded store. DebtsTest stores fees
 * through the settings service, members as student documents and payments through each kind's
 * payment service. It then compares a member's debts with `debts`: insurance, registration, then
 * twelve training months of the season's first year. DashboardTest adds journal entries. Its
 * outstanding total is the sum of unpaid debts and is left unknown when any debt cannot be read.
 * Bad rows show that only the fields the debt read uses can fail it.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "models/financial_transaction.h"
#include "models/map_reading.h"
#include "models/registration_fee.h"
#include "models/student.h"
#include "platform/core/errors.h"
#include "services/financial_dashboard_service.h"
#include "services/financial_debt_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/payment_record_service.h"
#include "store_fixture.h"

namespace {

using models::FinancialDebt;
using models::FinancialDebtType;
using models::FinancialTransactionType;
using models::LocalDateTime;
using services::FinancialDebtService;
using store::Map;
using testsupport::wait;

const QString kClub = QStringLiteral("C1");
const QString kSeason = QStringLiteral("2025-2026");

// The parse result is used without a check, so only valid ISO text may be passed.
LocalDateTime at(const char* iso) { return *LocalDateTime::parse(QString::fromLatin1(iso)); }

// The 14 debts with every amount left as given: insurance, registration, then months.
std::vector<FinancialDebt> debts(std::int64_t insurance, std::int64_t registration,
                                 const std::array<std::int64_t, 12>& months, const QString& season = kSeason,
                                 const QString& year = QStringLiteral("2025")) {
  // The third field is what remains, set as given without being clamped.
  std::vector<FinancialDebt> d{{FinancialDebtType::insurance, season, insurance},
                               {FinancialDebtType::registration, season, registration}};
  for (int m = 1; m <= 12; ++m) {
    // Training debts are keyed year, hyphen, month with no zero padding, so March is "2025-3".
    d.push_back({FinancialDebtType::training, year + u'-' + QString::number(m), months[m - 1]});
  }
  return d;
}

std::array<std::int64_t, 12> everyMonth(std::int64_t amount) {
  std::array<std::int64_t, 12> a;
  a.fill(amount);
  return a;
}

class DebtsTest : public financetest::StoreTest {
 public:
  void fees(std::int64_t insurance, std::int64_t registration, std::int64_t monthly) {
    // The service takes insurance, then the club, then registration and the monthly amount.
    wait(services::FinancialSettingsService(db()).updateGeneralFees(insurance, kClub, registration, monthly));
  }
  // A member; without a birth date, the registration asks nothing of them.
  void member(const QString& id, const QString& lastName = QStringLiteral("Diallo"),
              std::optional<QDate> born = std::nullopt) {
    models::Student s;
    s.id = id;
    s.clubId = kClub;
    s.firstName = QStringLiteral("Awa");
    s.lastName = lastName;
    // The birth date is stored at midnight of that day.
    if (born) s.birthDate = LocalDateTime(QDateTime(*born, QTime(0, 0)));
    put(clubCollection(QStringLiteral("students")).doc(id), s.toMap());
  }
  // An adult member, who is asked 41000 for the registration.
  void adult(const QString& id) { member(id, QStringLiteral("Diallo"), QDate(1990, 5, 6)); }
  // The members as the dashboard hands them over: their stored birth dates.
  std::vector<FinancialDebtService::Member> members(const std::vector<QString>& ids) {
    std::vector<FinancialDebtService::Member> result;
    for (const QString& id : ids)
      result.push_back({id, models::read::dateTime(stored(clubCollection(QStringLiteral("students")).doc(id)),
                                                   QStringLiteral("birthDate"))
                                .date()});
    return result;
  }
  std::vector<std::vector<FinancialDebt>> manyDebts(const std::vector<QString>& ids) {
    // The bulk read returns one debt list per id, in the order given.
    return wait(FinancialDebtService(db()).getStudentsDebts(kClub, kSeason, members(ids)));
  }
  // Every payment helper records as U1 on 2025-09-01, in kSeason unless told otherwise.
  void insurance(const QString& student, std::int64_t amount, const QString& season = kSeason) {
    wait(services::InsurancePaymentService(db()).recordPayment(
        {.clubId = kClub, .studentId = student, .season = season}, amount, at("2025-09-01T10:00:00.000"), "U1"));
  }
  void registration(const QString& student, std::int64_t amount, const QString& season = kSeason) {
    wait(services::RegistrationPaymentService(db()).recordPayment(
        {.clubId = kClub, .studentId = student, .season = season}, amount, at("2025-09-01T10:00:00.000"), "U1"));
  }
  void training(const QString& student, std::int64_t month, std::int64_t year, std::int64_t amount,
                const QString& season = kSeason) {
    wait(services::TrainingPaymentService(db()).recordPayment(
        {.clubId = kClub, .studentId = student, .season = season, .month = month, .year = year}, amount,
        at("2025-09-01T10:00:00.000"), "U1"));
  }
  // A second record for the same key, as two machines recording at once leave.
  void duplicateTraining(const QString& student, std::int64_t month, std::int64_t year, std::int64_t amount) {
    // doc() with no id makes a new document beside the service's record instead of replacing it.
    put(clubCollection(QStringLiteral("training_payments")).doc(), Map{{"clubId", kClub},
                                                                       {"studentId", student},
                                                                       {"season", kSeason},
                                                                       {"month", month},
                                                                       {"year", year},
                                                                       {"amount", amount},
                                                                       {"paid", true}});
  }
  std::vector<FinancialDebt> studentDebts(const QString& student, const QString& season = kSeason) {
    return wait(FinancialDebtService(db()).getStudentDebts(kClub, season, student));
  }
  std::vector<FinancialDebt> unpaid(const QString& student, const QString& season = kSeason) {
    return wait(FinancialDebtService(db()).getUnpaidDebts(kClub, season, student));
  }
};

TEST_F(DebtsTest, AMemberWhoPaidNothingOwesEverything) {
  fees(15000, 40000, 5000);
  adult("S1");
  // An adult who paid nothing owes 15000 + 41000 + 12 × 5000, all of it unpaid.
  EXPECT_EQ(studentDebts("S1"), debts(15000, 41000, everyMonth(5000)));
  EXPECT_EQ(unpaid("S1"), debts(15000, 41000, everyMonth(5000)));
}

TEST_F(DebtsTest, WithZeroFeesThereAreFourteenDebtsAndNothingUnpaid) {
  // With no settings stored, every fee is 0. All fourteen debts are still listed, and the unpaid
  // list drops the zero ones.
  EXPECT_EQ(studentDebts("S1"), debts(0, 0, everyMonth(0)));
  EXPECT_TRUE(unpaid("S1").empty());
  // The first read made the club's settings.
  EXPECT_TRUE(exists(clubCollection(QStringLiteral("financial_settings")).doc("general")));
}

TEST_F(DebtsTest, PaymentsReduceTheirDebtAndNeverBelowZero) {
  fees(15000, 40000, 5000);
  adult("S1");
  insurance("S1", 20000);
  registration("S1", 25000);
  // 20000 paid on 15000 insurance leaves 0, not −5000; 25000 paid on 41000 registration leaves
  // 16000.
  const auto all = studentDebts("S1");
  EXPECT_EQ(all, debts(0, 16000, everyMonth(5000)));
  const auto left = unpaid("S1");
  // The settled insurance drops out, leaving 13 debts with registration first.
  ASSERT_EQ(left.size(), 13u);
  EXPECT_EQ(left.front().type, FinancialDebtType::registration);
}

TEST_F(DebtsTest, AnInsurancePaidInTwoPartsCountsBothParts) {
  fees(15000, 40000, 5000);
  insurance("S1", 5000);
  insurance("S1", 7000);
  // 15000 − 5000 − 7000 = 3000.
  EXPECT_EQ(studentDebts("S1").front().remaining, 3000);
}

TEST_F(DebtsTest, RecordsOfOtherSeasonsAndMembersDoNotCountForInsuranceAndRegistration) {
  fees(15000, 40000, 5000);
  adult("S1");
  adult("S2");
  insurance("S1", 15000, "2024-2025");
  registration("S2", 41000);
  // S1 still owes everything: the insurance belongs to another season and the registration to
  // another member.
  EXPECT_EQ(studentDebts("S1"), debts(15000, 41000, everyMonth(5000)));
}

TEST_F(DebtsTest, TrainingMonthsAreTheMonthsOfTheSeasonsFirstYear) {
  struct Case {
    const char* what;
    std::function<void(DebtsTest&)> pay;
    std::array<std::int64_t, 12> left;
  };
  auto months = [](std::initializer_list<std::pair<int, std::int64_t>> changes) {
    auto a = everyMonth(5000);
    for (auto [m, v] : changes) a[m - 1] = v;
    return a;
  };
  // For season 2025-2026 the months are those of 2025. Payments match on month and year, not
  // season: December 2025 recorded in 2026-2027 still counts, and January 2026 counts for nothing.
  // Two records of June add 2000 + 1000, leaving 2000. Paying more than one month's fee clears
  // only that month.
  const Case cases[] = {
      {"March of the first year", [](DebtsTest& t) { t.training("S1", 3, 2025, 5000); }, months({{3, 0}})},
      {"January of the next year reduces none", [](DebtsTest& t) { t.training("S1", 1, 2026, 5000); }, months({})},
      {"part of a month", [](DebtsTest& t) { t.training("S1", 4, 2025, 3000); }, months({{4, 2000}})},
      {"a month paid in two parts",
       [](DebtsTest& t) {
         t.training("S1", 5, 2025, 3000);
         t.training("S1", 5, 2025, 2000);
       },
       months({{5, 0}})},
      {"two records of one month add up",
       [](DebtsTest& t) {
         t.training("S1", 6, 2025, 2000);
         t.duplicateTraining("S1", 6, 2025, 1000);
       },
       months({{6, 2000}})},
      {"December paid in January of the next season",
       [](DebtsTest& t) { t.training("S1", 12, 2025, 5000, "2026-2027"); }, months({{12, 0}})},
      {"a month paid above its fee leaves the others", [](DebtsTest& t) { t.training("S1", 9, 2025, 60000); },
       months({{9, 0}})},
      {"another member's payment", [](DebtsTest& t) { t.training("S2", 3, 2025, 5000); }, months({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshStore();
    // Only the monthly fee is set, and S1 has no member document, so insurance and registration
    // are both 0.
    fees(0, 0, 5000);
    c.pay(*this);
    EXPECT_EQ(studentDebts("S1"), debts(0, 0, c.left));
  }
}

TEST_F(DebtsTest, TheStartYearIsTheNumberBeforeTheFirstHyphen) {
  fees(0, 0, 5000);
  const QString thisYear = QString::number(QDate::currentDate().year());
  // The start year is the number before the first hyphen, with spaces trimmed. With no number
  // there, as in "saison 2025", "" or "-2025", the current year is used. "25-26" gives "25". The
  // season text itself is kept as given.
  const std::pair<QString, QString> seasons[] = {
      {"2025-2026", "2025"}, {" 2024 -2025", "2024"}, {"2030", "2030"}, {"saison 2025", thisYear},
      {"", thisYear},        {"-2025", thisYear},     {"25-26", "25"},
  };
  for (const auto& [season, year] : seasons) {
    SCOPED_TRACE(season.toStdString());
    EXPECT_EQ(studentDebts("S1", season), debts(0, 0, everyMonth(5000), season, year));
  }
}

// Rows a member's debts read must read whole; rows they do not read cannot fail them.
// Each row is checked on both paths: the member's own debts and the bulk read.
struct BadRow {
  const char* what;
  const char* collection;
  Map row;
  // Whether reading S1's debts is expected to throw with this row present.
  bool fails;
  // A number below 0 where an amount is stored: a damaged record, refused as one.
  bool negative = false;
};

// Failing rows are S1's rows of the season, or training rows of year 2025, with an amount or month
// of the wrong kind or below 0. Passing rows differ only in fields the read ignores, or belong to
// another year, season or member. A year stored as text does not match 2025, so that row is not
// read.
std::vector<BadRow> badRows() {
  return {
      {"a training record of the season's year with an amount as text", "training_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"month", 3}, {"year", 2025}, {"amount", "5000"}}, true},
      {"a training record of the year stored as a real number with a month as text", "training_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"month", "3"}, {"year", 2025.0}, {"amount", 1}}, true},
      {"an insurance record of the season with an amount as text", "insurance_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", "15000"}}, true},
      {"a registration record of the season with an amount as a flag", "registration_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", true}}, true},
      {"an insurance record of the season with a negative amount", "insurance_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", -15000}}, true, true},
      {"a registration record of the season with a negative real amount", "registration_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", -0.5e4}}, true, true},
      {"a training record of the season's year with a negative amount", "training_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"month", 3}, {"year", 2025}, {"amount", -5000}}, true, true},
      // Only the member, the amount, the month and the year of a record count.
      {"a registration record of the season with a flag as text", "registration_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"paid", "oui"}, {"paidAt", 7}}, false},
      {"a training record of the season's year with its other fields of other kinds", "training_payments",
       Map{{"studentId", "S1"}, {"season", 2025}, {"month", 4}, {"year", 2025}, {"paidAt", true}, {"clubId", 3}},
       false},
      {"a malformed training record of another year", "training_payments",
       Map{{"studentId", "S1"}, {"season", "2019-2020"}, {"month", 3}, {"year", 2019}, {"amount", "5000"}}, false},
      {"a training record whose year is text", "training_payments",
       Map{{"studentId", "S1"}, {"season", kSeason}, {"month", 3}, {"year", "2025"}, {"amount", 5000}}, false},
      {"a malformed insurance record of another season", "insurance_payments",
       Map{{"studentId", "S1"}, {"season", "2024-2025"}, {"amount", "15000"}}, false},
      {"a malformed record of another member", "insurance_payments",
       Map{{"studentId", "S9"}, {"season", kSeason}, {"amount", "15000"}}, false},
  };
}

TEST_F(DebtsTest, OnlyRowsTheDebtsReadCanFailThem) {
  for (const BadRow& bad : badRows()) {
    SCOPED_TRACE(bad.what);
    freshStore();
    fees(15000, 40000, 5000);
    adult("S1");
    put(clubCollection(QString::fromLatin1(bad.collection)).doc("bad"), bad.row);
    const std::vector<QString> ids{"S1"};
    // A negative amount throws FormatException on all three paths; a wrong kind throws TypeError.
    if (bad.fails && bad.negative) {
      EXPECT_THROW(studentDebts("S1"), platform::FormatException);
      EXPECT_THROW(unpaid("S1"), platform::FormatException);
      EXPECT_THROW(manyDebts(ids), platform::FormatException);
    } else if (bad.fails) {
      EXPECT_THROW(studentDebts("S1"), platform::TypeError);
      EXPECT_THROW(unpaid("S1"), platform::TypeError);
      EXPECT_THROW(manyDebts(ids), platform::TypeError);
    } else {
      EXPECT_EQ(studentDebts("S1"), debts(15000, 41000, everyMonth(5000)));
      EXPECT_EQ(manyDebts(ids).front(), debts(15000, 41000, everyMonth(5000)));
    }
    // A member the club does not have is asked no registration.
    EXPECT_EQ(studentDebts("S3"), debts(15000, 0, everyMonth(5000)));
  }
}

TEST_F(DebtsTest, TwoFirstPaymentsMadeAtOnceBothCount) {
  fees(15000, 40000, 5000);
  adult("S1");
  // The second payment is made while the first looks its record up: both find none
  // and both make a record.
  const auto atOnce = [&](const std::function<void(store::DocumentStore&)>& first,
                          const std::function<void(store::DocumentStore&)>& second) {
    auto backend = interposed();
    store::DocumentStore racing(backend);
    // Once the racing store's query returns, the second save runs through db(). Neither save finds
    // a record, so each creates one.
    backend->afterQuery = [&] { second(db()); };
    first(racing);
  };
  atOnce(
      [](store::DocumentStore& s) {
        wait(services::InsurancePaymentService(s).recordPayment({.clubId = kClub, .studentId = "S1", .season = kSeason},
                                                                5000, at("2025-09-01T10:00:00.000"), "U1"));
      },
      [](store::DocumentStore& s) {
        wait(services::InsurancePaymentService(s).recordPayment({.clubId = kClub, .studentId = "S1", .season = kSeason},
                                                                7000, at("2025-09-01T10:00:01.000"), "U2"));
      });
  atOnce(
      [](store::DocumentStore& s) {
        wait(services::RegistrationPaymentService(s).recordPayment(
            {.clubId = kClub, .studentId = "S1", .season = kSeason}, 10000, at("2025-09-01T10:00:00.000"), "U1"));
      },
      [](store::DocumentStore& s) {
        wait(services::RegistrationPaymentService(s).recordPayment(
            {.clubId = kClub, .studentId = "S1", .season = kSeason}, 20000, at("2025-09-01T10:00:01.000"), "U2"));
      });
  ASSERT_EQ(all(clubCollection(QStringLiteral("insurance_payments"))).size(), 2u);
  ASSERT_EQ(all(clubCollection(QStringLiteral("registration_payments"))).size(), 2u);
  // Insurance 15000 − (5000 + 7000) = 3000; registration 41000 − (10000 + 20000) = 11000.
  const auto expected = debts(3000, 11000, everyMonth(5000));
  EXPECT_EQ(studentDebts("S1"), expected);
  EXPECT_EQ(manyDebts({"S1"}).front(), expected);

  // A later payment goes to one of the two records and still counts with both.
  insurance("S1", 1000);
  // 3000 − 1000 = 2000, whichever of the two records took the payment.
  EXPECT_EQ(studentDebts("S1").front().remaining, 2000);
}

TEST_F(DebtsTest, DebtsOfManyMembersAreThoseOfEachMember) {
  fees(15000, 40000, 5000);
  adult("S1");
  // S2 is 10, so registration is 38000; S4 is 3, so registration is 0.
  member("S2", QStringLiteral("Ba"), QDate::currentDate().addYears(-10));
  member("S4", QStringLiteral("Sy"), QDate::currentDate().addYears(-3));
  insurance("S1", 15000);
  insurance("S2", 5000);
  insurance("S2", 2500);
  insurance("S3", 9000, "2024-2025");
  registration("S1", 10000);
  registration("S4", 1000, " 2025-2026 ");
  training("S1", 1, 2025, 5000);
  training("S1", 12, 2025, 5000, "2026-2027");
  training("S2", 3, 2025, 2000);
  duplicateTraining("S2", 3, 2025, 500);
  // A March 2026 payment is outside 2025-2026's months, and S3 has no member document.
  training("S3", 3, 2026, 5000);
  training("X9", 3, 2025, 5000);  // not asked for
  // A second insurance record of S2's key, as two first payments at once leave: both count.
  put(clubCollection(QStringLiteral("insurance_payments")).doc("zzzz"),
      Map{{"studentId", "S2"}, {"season", kSeason}, {"amount", 100}});
  // Rows neither path reads.
  for (const BadRow& bad : badRows()) {
    if (!bad.fails) put(clubCollection(QString::fromLatin1(bad.collection)).doc(), bad.row);
  }
  // The ids hold an unknown member, S5, and S1 twice. The bulk read gives one list per position,
  // repeats included, each equal to that member's own read.
  const std::vector<QString> ids{"S1", "S2", "S3", "S4", "S5", "S1"};
  const auto many = manyDebts(ids);
  ASSERT_EQ(many.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i].toStdString());
    EXPECT_EQ(many[i], studentDebts(ids[i]));
  }
  // S2 paid 5000 + 2500 + 100 = 7600 in insurance across its two records.
  EXPECT_EQ(many[1].front().remaining, 15000 - 7600);
  EXPECT_EQ(many[0][1].remaining, 41000 - 10000);
  // S2 owes the 38000 asked at 10 and paid none of it.
  EXPECT_EQ(many[1][1].remaining, 38000);
  EXPECT_EQ(many[3][1].remaining, 0) << "nothing is asked below 4";
  // An empty id list gives an empty result.
  EXPECT_TRUE(manyDebts({}).empty());
}

TEST(RegistrationFee, ByAgeOnToday) {
  const QDate today(2026, 5, 10);
  // 0 below 4, 38000 from 4 to below 18, 41000 from 18. The birthday counts on the day itself:
  // born 2022-05-10 is 4 on 2026-05-10, while born 2022-05-11 is still 3. A birth date in the
  // future gives 0.
  const std::pair<QDate, std::int64_t> cases[] = {
      {QDate(2023, 5, 10), 0},      {QDate(2022, 5, 11), 0},      {QDate(2022, 5, 10), 38000},
      {QDate(2008, 5, 11), 38000},  {QDate(2008, 5, 10), 41000},  {QDate(1950, 1, 1), 41000},
      {QDate(2030, 1, 1), 0},
  };
  for (const auto& [born, fee] : cases)
    EXPECT_EQ(models::registrationFee(born, today), fee) << born.toString(Qt::ISODate).toStdString();
}

TEST_F(DebtsTest, TheRegistrationDueIsWhatThePaymentPageAsksOfTheMembersAge) {
  struct Case {
    const char* what;
    QDate born;
    std::int64_t paid;
    std::int64_t left;
  };
  const QDate today = QDate::currentDate();
  // Turning 18 today already asks 41000, so 38000 paid leaves 3000; one day younger still asks
  // 38000.
  const Case cases[] = {
      {"a 10-year-old who paid the 38000 asked", today.addYears(-10), 38000, 0},
      {"a 10-year-old who paid part of it", today.addYears(-10), 30000, 8000},
      {"an adult who paid the 41000 asked", QDate(1990, 5, 6), 41000, 0},
      {"an adult who paid what the settings say", QDate(1990, 5, 6), 40000, 1000},
      {"a member who turns 18 today", today.addYears(-18), 38000, 3000},
      {"a member who turns 18 tomorrow", today.addYears(-18).addDays(1), 38000, 0},
      {"a 3-year-old, asked nothing", today.addYears(-3), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshStore();
    // The settings' registration amount is not what is asked.
    fees(0, 40000, 0);
    member("S1", QStringLiteral("Diallo"), c.born);
    if (c.paid > 0) registration("S1", c.paid);
    EXPECT_EQ(studentDebts("S1")[1], (FinancialDebt{FinancialDebtType::registration, kSeason, c.left}));
    EXPECT_EQ(manyDebts({"S1"}).front()[1].remaining, c.left);
    // S1 is the only member and the other fees are 0, so the dashboard's outstanding total equals
    // this registration.
    EXPECT_EQ(wait(services::FinancialDashboardService(db()).getSeasonDashboard(kClub, kSeason)).outstandingTotal,
              c.left);
  }
}

class DashboardTest : public DebtsTest {
 public:
  // Entries go through the transaction service for member S1, with the season as reference and a
  // fixed date.
  void entry(const QString& id, FinancialTransactionType type, std::int64_t amount, const QString& season = kSeason) {
    models::FinancialTransaction t;
    t.id = id;
    t.clubId = kClub;
    t.studentId = QStringLiteral("S1");
    t.season = season;
    t.type = type;
    t.reference = season;
    t.amount = amount;
    t.transactionDate = at("2025-10-01T10:00:00.000");
    t.recordedBy = QStringLiteral("U1");
    wait(services::FinancialTransactionService(db()).addTransaction(t));
  }
  models::FinancialDashboard dashboard(const QString& season = kSeason) {
    return wait(services::FinancialDashboardService(db()).getSeasonDashboard(kClub, season));
  }
};

TEST_F(DashboardTest, OneMemberWhoPaidNothing) {
  fees(15000, 40000, 5000);
  adult("S1");
  models::FinancialDashboard expected;
  expected.season = kSeason;
  // 15000 + 41000 + 60000 = 116000; every other field keeps its default.
  expected.outstandingTotal = 15000 + 41000 + 12 * 5000;
  EXPECT_EQ(dashboard(), expected);
}

TEST_F(DashboardTest, TotalsByKindOfTheSeasonsEntries) {
  // The distinct amounts show which kinds each total takes. insuranceTotal 11 is insurance plus
  // licenseInsurance. Registration excludes reRegistration. reRegistration, dobok, passport and
  // reinsurance count only in totalCollected, which is 1251311.
  const std::pair<FinancialTransactionType, std::int64_t> entries[] = {
      {FinancialTransactionType::insurance, 1},       {FinancialTransactionType::licenseInsurance, 10},
      {FinancialTransactionType::training, 100},      {FinancialTransactionType::training, 200},
      {FinancialTransactionType::registration, 1000}, {FinancialTransactionType::reRegistration, 10000},
      {FinancialTransactionType::dobok, 20000},       {FinancialTransactionType::passport, 40000},
      {FinancialTransactionType::reinsurance, 80000}, {FinancialTransactionType::grade, 100000},
      {FinancialTransactionType::belt, 1000000},
  };
  int n = 0;
  for (const auto& [type, amount] : entries) entry(QString::number(++n), type, amount);
  // Entries of another season, or whose season has a trailing space, are not counted; the season
  // must match exactly.
  entry("other", FinancialTransactionType::training, 7, "2024-2025");
  entry("blank", FinancialTransactionType::training, 7, "2025-2026 ");
  const models::FinancialDashboard d = dashboard();
  EXPECT_EQ(d.season, kSeason);
  EXPECT_EQ(d.transactionCount, 11);
  EXPECT_EQ(d.totalCollected, 1251311);
  EXPECT_EQ(d.insuranceTotal, 11);
  EXPECT_EQ(d.trainingTotal, 300);
  EXPECT_EQ(d.registrationTotal, 1000);
  EXPECT_EQ(d.gradeTotal, 100000);
  EXPECT_EQ(d.beltTotal, 1000000);
  EXPECT_EQ(d.outstandingTotal, 0);  // no members
}

TEST_F(DashboardTest, EntriesOfOneKindAndAmountEachCount) {
  for (const char* id : {"t1", "t2"}) entry(id, FinancialTransactionType::training, 5000);
  // The same amount stored as a double is another value, and counts all the same.
  put(clubCollection(QStringLiteral("financial_transactions")).doc("t3"),
      Map{{"season", kSeason}, {"type", "training"}, {"amount", 5000.0}});
  entry("g1", FinancialTransactionType::grade, 5000);
  const models::FinancialDashboard d = dashboard();
  // Three training entries of 5000 and one grade entry.
  EXPECT_EQ(d.transactionCount, 4);
  EXPECT_EQ(d.trainingTotal, 15000);
  EXPECT_EQ(d.gradeTotal, 5000);
  EXPECT_EQ(d.totalCollected, 20000);
}

TEST_F(DashboardTest, OutstandingIsTheSumOfEveryMembersUnpaidDebts) {
  fees(15000, 40000, 5000);
  for (const char* id : {"S1", "S2", "S3"}) adult(id);
  insurance("S1", 15000);
  registration("S2", 39000);
  training("S2", 2, 2025, 5000);
  training("S3", 12, 2025, 6000, "2026-2027");
  training("S9", 1, 2025, 5000);  // a member no longer listed
  std::int64_t sum = 0;
  for (const char* id : {"S1", "S2", "S3"}) {
    for (const FinancialDebt& d : unpaid(id)) sum += d.remaining;
  }
  // S1 paid insurance: 41000 + 60000. S2 owes 15000, 2000 of registration and 11 months: 55000.
  // S3's December overpaid via the next season clears only that month. S9 is not listed and adds
  // nothing.
  EXPECT_EQ(sum, (41000 + 60000) + (15000 + 2000 + 55000) + (15000 + 41000 + 55000));
  EXPECT_EQ(dashboard().outstandingTotal, sum);
}

TEST_F(DashboardTest, OutstandingOfASeasonWithoutEntriesCountsAllMembers) {
  fees(1000, 0, 0);
  member("S1");
  member("S2");
  // With no entries that season, two members with no birth dates owe 1000 of insurance each.
  const models::FinancialDashboard d = dashboard("2030-2031");
  EXPECT_EQ(d.totalCollected, 0);
  EXPECT_EQ(d.transactionCount, 0);
  EXPECT_EQ(d.outstandingTotal, 2000);
}

TEST_F(DashboardTest, AFailureSummingDebtsLeavesTheOutstandingTotalUnknown) {
  struct Case {
    const char* what;
    std::function<void(DashboardTest&)> breakIt;
  };
  // Each break leaves the outstanding total unknown, while the entry totals are still reported.
  const Case cases[] = {
      {"a member's record cannot be read",
       [](DashboardTest& t) {
         t.put(t.clubCollection(QStringLiteral("insurance_payments")).doc("bad"),
               Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", "15000"}});
       }},
      {"a training record of the season's year cannot be read",
       [](DashboardTest& t) {
         t.put(t.clubCollection(QStringLiteral("training_payments")).doc("bad"),
               Map{{"studentId", "S1"}, {"season", kSeason}, {"month", 1}, {"year", 2025}, {"amount", "5000"}});
       }},
      {"a member's record holds a negative amount",
       [](DashboardTest& t) {
         t.put(t.clubCollection(QStringLiteral("registration_payments")).doc("bad"),
               Map{{"studentId", "S1"}, {"season", kSeason}, {"amount", -40000}});
       }},
      {"the settings cannot be read",
       [](DashboardTest& t) {
         t.put(t.clubCollection(QStringLiteral("financial_settings")).doc("general"),
               Map{{"trainingMonthlyAmount", "5000"}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshStore();
    fees(15000, 40000, 5000);
    member("S1");
    // licenseInsurance counts in the insurance total.
    entry("e1", FinancialTransactionType::licenseInsurance, 12000);
    c.breakIt(*this);
    const models::FinancialDashboard d = dashboard();
    EXPECT_FALSE(d.outstandingTotal.has_value());
    EXPECT_EQ(d.insuranceTotal, 12000);
    EXPECT_EQ(d.totalCollected, 12000);
    EXPECT_EQ(d.transactionCount, 1);
  }
}

TEST_F(DashboardTest, TheMembersListCannotBeReadLeavesTheOutstandingTotalUnknown) {
  fees(15000, 40000, 5000);
  member("S1");
  entry("e1", FinancialTransactionType::training, 5000);
  auto backend = interposed();
  store::DocumentStore failing(backend);
  // The members read fails, whether it comes back before or after the journal's.
  backend->afterQueryOn = [](const QString& collectionPath) {
    if (collectionPath.endsWith(QStringLiteral("/students")))
      throw store::storeError(store::codes::unavailable, QStringLiteral("unreachable"));
  };
  const models::FinancialDashboard d = wait(services::FinancialDashboardService(failing).getSeasonDashboard(kClub, kSeason));
  EXPECT_FALSE(d.outstandingTotal.has_value());
  EXPECT_EQ(d.trainingTotal, 5000);
}

TEST_F(DashboardTest, OnlyTheMembersIdentifiersAndBirthDatesAreRead) {
  fees(15000, 0, 0);
  member("S1");
  // A member whose own fields cannot be read still owes its debts here.
  put(clubCollection(QStringLiteral("students")).doc("S2"), Map{{"lastName", "Ba"}, {"active", "oui"}});
  // S1 and S2 each owe 15000 of insurance; S2's unreadable other fields are ignored.
  EXPECT_EQ(dashboard().outstandingTotal, 30000);
  // A birth date that cannot be read leaves the registration, so the total, unknown.
  put(clubCollection(QStringLiteral("students")).doc("S3"), Map{{"lastName", "Sy"}, {"birthDate", 1990}});
  EXPECT_FALSE(dashboard().outstandingTotal.has_value());
}

TEST_F(DashboardTest, RecordsOfMembersNotListedAreNotRead) {
  fees(15000, 0, 0);
  member("S1");
  put(clubCollection(QStringLiteral("insurance_payments")).doc("bad"),
      Map{{"studentId", "gone"}, {"season", kSeason}, {"amount", "15000"}});
  // A member document without a last name is not listed.
  put(clubCollection(QStringLiteral("students")).doc("S2"), Map{{"firstName", "Sans nom"}});
  // S2 has no last name and is not listed, and the "gone" row belongs to no listed member, so only
  // S1's 15000 counts.
  EXPECT_EQ(dashboard().outstandingTotal, 15000);
}

TEST_F(DashboardTest, AJournalThatCannotBeReadFailsTheDashboard) {
  // An amount or type of the wrong kind in the journal throws TypeError; freshStore keeps one bad
  // row per check.
  put(clubCollection(QStringLiteral("financial_transactions")).doc("bad"), Map{{"season", kSeason}, {"amount", "1"}});
  EXPECT_THROW(dashboard(), platform::TypeError);
  freshStore();
  put(clubCollection(QStringLiteral("financial_transactions")).doc("bad"), Map{{"season", kSeason}, {"type", 2}});
  EXPECT_THROW(dashboard(), platform::TypeError);
  // An entry below 0 is as damaged as one whose amount is text.
  for (const store::Value& amount : {store::Value(-1), store::Value(-12000.0)}) {
    freshStore();
    entry("good", FinancialTransactionType::training, 5000);
    put(clubCollection(QStringLiteral("financial_transactions")).doc("bad"),
        Map{{"season", kSeason}, {"type", "training"}, {"amount", amount}});
    try {
      dashboard();
      ADD_FAILURE() << "a negative entry fails the dashboard";
    } catch (const platform::FormatException& e) {
      // A negative amount, integer or real, throws FormatException with the expected wording.
      EXPECT_TRUE(e.text().contains(QStringLiteral("montant négatif"))) << e.what();
    }
  }
}

TEST_F(DashboardTest, OnlyTheKindAndAmountOfTheSeasonsEntriesAreRead) {
  put(clubCollection(QStringLiteral("financial_transactions")).doc("e1"),
      Map{{"season", kSeason}, {"type", "grade"}, {"amount", 4000}, {"transactionDate", 20251001}, {"studentId", 7}});
  const models::FinancialDashboard d = dashboard();
  EXPECT_EQ(d.gradeTotal, 4000);
  EXPECT_EQ(d.transactionCount, 1);
}

}  // namespace
