// The member financial sheet's arithmetic: dues, statuses, the twelve August-to-July
// months and the totals, from a member, a season, the fee settings and the journal.
#include <gtest/gtest.h>

#include "models/financial_report.h"
#include "report_fixtures.h"

namespace {

using models::FinancialReportCalculator;
using models::FinancialSettings;
using models::FinancialTransaction;
using models::LocalDateTime;
using models::Student;
using Type = models::FinancialTransactionType;
namespace st = models::report_status;

using report_test::entry;
using report_test::kSeason;
using report_test::kToday;
using report_test::member;

// Defaults of 15000 insurance and 5000 a month are what most tests assume: twelve months at 5000
// give the 60000 training line.
FinancialSettings settings(std::int64_t insurance = 15000, std::int64_t monthly = 5000) {
  return report_test::fees(insurance, monthly);
}

// The member, season and today default to the fixtures, so each test varies only the journal or
// the fees. Passing std::nullopt for fees exercises a sheet without settings.
FinancialReportCalculator sheet(const std::vector<FinancialTransaction>& entries,
                                std::optional<FinancialSettings> fees = settings(), const Student& s = member(),
                                const QString& season = kSeason) {
  return FinancialReportCalculator(s, season, std::move(fees), entries, kToday);
}

// Throws rather than returning nothing, so a missing label fails the test at once instead of
// reading an invalid reference.
const models::PaymentSituation& line(const FinancialReportCalculator& c, const QString& label) {
  for (const models::PaymentSituation& s : c.situations())
    if (s.label == label) return s;
  throw std::runtime_error("no line " + label.toStdString());
}

// Months are found by calendar number (1 for January, 8 for August), not by their position in the
// August-first list.
const models::TrainingMonth& month(const FinancialReportCalculator& c, int m) {
  for (const models::TrainingMonth& t : c.trainingMonths())
    if (t.month == m) return t;
  throw std::runtime_error("no month");
}

// A season changes on August 1: 5 March and 31 July 2026 both fall in 2025-2026, while 1 August
// opens 2026-2027. The list holds the current season and the five before it, newest first.
TEST(FinancialReportSeasons, CurrentSeasonListAndStartYear) {
  EXPECT_EQ(FinancialReportCalculator::currentSeason(QDate(2026, 3, 5)), QStringLiteral("2025-2026"));
  EXPECT_EQ(FinancialReportCalculator::currentSeason(QDate(2026, 7, 31)), QStringLiteral("2025-2026"));
  EXPECT_EQ(FinancialReportCalculator::currentSeason(QDate(2026, 8, 1)), QStringLiteral("2026-2027"));
  EXPECT_EQ(FinancialReportCalculator::seasons(QDate(2026, 3, 5)),
            QStringList({"2025-2026", "2024-2025", "2023-2024", "2022-2023", "2021-2022", "2020-2021"}));

  struct Case {
    QString key;
    int start;
  };
  // A well-formed key gives its first year, even with spaces and a non-breaking space around it. A
  // lone year, a prefix word, two-digit years or an empty key all fall back to 2026, the calendar
  // year of kToday, not the 2025 that starts its season.
  const Case cases[] = {
      {QStringLiteral("2024-2025"), 2024},   {QStringLiteral("  2019-2020\u00A0"), 2019},
      {QStringLiteral("2024"), 2026},        {QStringLiteral("saison 2024-2025"), 2026},
      {QStringLiteral("24-25"), 2026},       {QString(), 2026},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FinancialReportCalculator::seasonStartYear(c.key, kToday), c.start) << c.key.toStdString();
}

// Age is counted in whole years on the given day, and the birthday itself counts, so 18 is reached
// on 2026-05-10. The 38000 rate holds from age 4 through 17. Ages under 4, including a birth date
// after today, get 41000 like adults.
TEST(FinancialReportDues, RegistrationByAgeOnToday) {
  struct Case {
    QDate born;
    QDate today;
    std::int64_t due;
  };
  const Case cases[] = {
      {QDate(2012, 5, 10), QDate(2026, 5, 9), 38000},   // 13, birthday tomorrow
      {QDate(2008, 5, 10), QDate(2026, 5, 9), 38000},   // 17 the day before 18
      {QDate(2008, 5, 10), QDate(2026, 5, 10), 41000},  // 18
      {QDate(2022, 5, 10), QDate(2026, 5, 10), 38000},  // 4
      {QDate(2023, 1, 1), QDate(2026, 5, 10), 41000},   // 3: more than the payment page asks
      {QDate(2030, 1, 1), QDate(2026, 5, 10), 41000},   // born in the future
  };
  for (const Case& c : cases)
    EXPECT_EQ(FinancialReportCalculator::amountForRegistration(member(c.born), c.today), c.due)
        << c.born.toString(Qt::ISODate).toStdString();
}

// When due is above zero, a payment at or above it is paid, even 50000 against 38000. Less than
// due is partial, and nothing paid is unpaid. When due is zero or negative, any payment counts as
// paid; with nothing paid the status is the zero word passed in, so lines and months can name that
// case differently.
TEST(FinancialReportStatus, RuleForLinesAndMonths) {
  struct Case {
    std::int64_t due;
    std::int64_t paid;
    QString zeroWord;
    QString status;
  };
  const Case cases[] = {
      {38000, 0, st::kToCheck, st::kUnpaid},   {38000, 20000, st::kToCheck, st::kPartial},
      {38000, 38000, st::kToCheck, st::kPaid}, {38000, 50000, st::kToCheck, st::kPaid},
      {0, 0, st::kToCheck, st::kToCheck},      {0, 0, st::kNotSet, st::kNotSet},
      {0, 1, st::kNotSet, st::kPaid},          {-5, 0, st::kToCheck, st::kToCheck},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FinancialReportCalculator::status(c.due, c.paid, c.zeroWord), c.status) << c.due << " " << c.paid;
}

// Dues come from different places. Licence / Assurance owes the 15000 insurance setting and adds
// up both insurance and license-insurance entries (5000 + 10000). Grade and belt dues are looked
// up from the member's grade and kup in the fee tables. Training owes 12 × 5000. Remaining never
// goes below zero: the passport has 7000 paid against 6000, and its remaining is 0, not -1000.
TEST(FinancialReportLines, NineLinesInOrderWithTheirDuesAndPayments) {
  FinancialSettings fees = settings(15000, 5000);
  fees.gradeFees.insert(QStringLiteral("Jaune"), 10000);
  fees.beltFees.insert(QStringLiteral("8e KUP"), 3000);
  const auto c = sheet({entry(Type::registration, 20000), entry(Type::reRegistration, 8000),
                        entry(Type::insurance, 5000), entry(Type::licenseInsurance, 10000),
                        entry(Type::passport, 7000), entry(Type::dobok, 12000), entry(Type::belt, 1000)},
                       fees);
  struct Row {
    QString label;
    std::int64_t due, paid, remaining;
    QString status;
    bool computable;
  };
  const Row expected[] = {
      {QStringLiteral("Inscription"), 38000, 20000, 18000, st::kPartial, true},
      {QStringLiteral("Réinscription"), 8000, 8000, 0, st::kPaid, true},
      {QStringLiteral("Licence / Assurance"), 15000, 15000, 0, st::kPaid, true},  // both kinds count
      {QStringLiteral("Passeport"), 6000, 7000, 0, st::kPaid, true},
      {QStringLiteral("Réassurance"), 5000, 0, 5000, st::kUnpaid, true},
      {QStringLiteral("Entraînements"), 60000, 0, 60000, st::kUnpaid, true},
      {QStringLiteral("Dobok"), 0, 12000, 0, st::kPaid, false},
      {QStringLiteral("Passage de grade"), 10000, 0, 10000, st::kUnpaid, true},
      {QStringLiteral("Passage de ceinture"), 3000, 1000, 2000, st::kPartial, true},
  };
  ASSERT_EQ(c.situations().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const models::PaymentSituation& s = c.situations()[i];
    const Row& e = expected[i];
    EXPECT_EQ(s.label, e.label);
    EXPECT_EQ(s.due, e.due) << e.label.toStdString();
    EXPECT_EQ(s.paid, e.paid) << e.label.toStdString();
    EXPECT_EQ(s.remaining, e.remaining) << e.label.toStdString();
    EXPECT_EQ(s.status, e.status) << e.label.toStdString();
    EXPECT_EQ(s.isDueComputable, e.computable) << e.label.toStdString();
  }
  // Totals over the computable lines: the uniform's 12000 is paid but owes nothing.
  EXPECT_EQ(c.totalDue(), 38000 + 8000 + 15000 + 6000 + 5000 + 60000 + 10000 + 3000);
  EXPECT_EQ(c.totalRemaining(), 18000 + 5000 + 60000 + 10000 + 2000);
  // Every entry of the member counts here, including the 12000 uniform, for 63000 in all.
  EXPECT_EQ(c.totalPaidForStudent(), 20000 + 8000 + 5000 + 10000 + 7000 + 12000 + 1000);
}

TEST(FinancialReportLines, NothingKnownToBeDue) {
  // Settings as a club starts: zero amounts, empty fee tables.
  const auto none = sheet({}, settings(0, 0));
  // With a due of zero and nothing paid, these lines take kToCheck as their zero word, while Dobok
  // uses kNoPayment.
  for (const QString& label : {QStringLiteral("Licence / Assurance"), QStringLiteral("Entraînements"),
                               QStringLiteral("Passage de grade"), QStringLiteral("Passage de ceinture")})
    EXPECT_EQ(line(none, label).status, st::kToCheck) << label.toStdString();
  EXPECT_EQ(line(none, QStringLiteral("Dobok")).status, st::kNoPayment);

  // The same zero dues turn paid as soon as anything is paid, and they owe nothing more.
  const auto paid = sheet({entry(Type::insurance, 2000), entry(Type::grade, 4000), entry(Type::belt, 1000)},
                          settings(0, 0));
  for (const QString& label : {QStringLiteral("Licence / Assurance"), QStringLiteral("Passage de grade"),
                               QStringLiteral("Passage de ceinture")}) {
    EXPECT_EQ(line(paid, label).status, st::kPaid) << label.toStdString();
    EXPECT_EQ(line(paid, label).remaining, 0);
  }
}

// Season 2025-2026 runs from Août 2025 to Juillet 2026. The Janvier 2025 entry matches none of its
// months and is dropped. The Août 2025 entry pays 2000 of 5000, which leaves 3000, so the counts
// are 1 paid, 1 partial and 10 unpaid.
TEST(FinancialReportMonths, AugustToJulyAcrossTheSeasonBoundary) {
  const auto c = sheet({entry(Type::training, 5000, QStringLiteral("Janvier 2025")),
                        entry(Type::training, 5000, QStringLiteral("Janvier 2026")),
                        entry(Type::training, 2000, QStringLiteral("Août 2025"))});
  const QString names[] = {"Août", "Septembre", "Octobre", "Novembre", "Décembre", "Janvier",
                           "Février", "Mars", "Avril", "Mai", "Juin", "Juillet"};
  const int years[] = {2025, 2025, 2025, 2025, 2025, 2026, 2026, 2026, 2026, 2026, 2026, 2026};
  ASSERT_EQ(c.trainingMonths().size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(c.trainingMonths()[i].monthName, names[i]);
    EXPECT_EQ(c.trainingMonths()[i].year, years[i]);
    EXPECT_EQ(c.trainingMonths()[i].due, 5000);
  }
  EXPECT_EQ(month(c, 1).paid, 5000) << "Janvier 2026 only; Janvier 2025 is another season's";
  EXPECT_EQ(month(c, 1).status, st::kPaid);
  EXPECT_EQ(month(c, 8).status, st::kPartial);
  EXPECT_EQ(month(c, 8).remaining, 3000);
  // The three month counts always add up to 12 here, because every month has a due of 5000.
  EXPECT_EQ(c.paidMonths(), 1);
  EXPECT_EQ(c.partialMonths(), 1);
  EXPECT_EQ(c.unpaidMonths(), 10);
  EXPECT_EQ(c.totalPaidForStudent(), 7000) << "an entry for another season's month is not this sheet's";
  EXPECT_EQ(line(c, QStringLiteral("Entraînements")).paid, 7000);
}

TEST(FinancialReportSeasons, TheSheetReadsItsOwnStampAndTheNextOne) {
  // The sheet reads entries stamped with its own key and with the following one; the "next key"
  // cases of the membership test depend on this.
  EXPECT_EQ(FinancialReportCalculator::journalSeasons(QStringLiteral("2025-2026"), kToday),
            (QStringList{"2025-2026", "2026-2027"}));
  EXPECT_EQ(FinancialReportCalculator::journalSeasons(QStringLiteral("2020-2021"), kToday),
            (QStringList{"2020-2021", "2021-2022"}));
}

// Training entries are judged by the month their reference names, which must lie from Août 2025 to
// Juillet 2026, whatever their recording day; a reference naming no month drops the entry. Every
// other kind is judged by its recording time between 2025-08-01 00:00 and 2026-07-31 23:59,
// whatever its reference says. That is why a uniform whose reference names a month still goes by
// its date.
TEST(FinancialReportSeasons, EntriesOfTheSeasonByTheMonthTheyPayOrTheDayTheyWereRecorded) {
  struct Case {
    const char* what;
    Type type;
    QString reference;
    QDateTime recorded;
    bool kept;
  };
  const auto day = [](int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
  const Case cases[] = {
      {"January paid in January, stamped with the next key", Type::training, "Janvier 2026", day(2026, 1, 5), true},
      {"July paid late, in August", Type::training, "Juillet 2026", day(2026, 8, 3), true},
      {"August of the first year paid early, in July", Type::training, "Août 2025", day(2025, 7, 28), true},
      {"August of the next season", Type::training, "Août 2026", day(2026, 7, 20), false},
      {"July of the season before", Type::training, "Juillet 2025", day(2025, 8, 2), false},
      {"a training reference that names no month", Type::training, "Cotisation", day(2025, 10, 1), false},
      {"a registration on the first day", Type::registration, "2025-2026", day(2025, 8, 1, 0, 0), true},
      {"a registration on the last day", Type::registration, "2026-2027", day(2026, 7, 31, 23, 59), true},
      {"a registration the day before", Type::registration, "2025-2026", day(2025, 7, 31, 23, 59), false},
      {"a registration recorded in September of the next season", Type::registration, "2026-2027",
       day(2026, 9, 10), false},
      {"a uniform whose size names a month", Type::dobok, "Mars 2026", day(2026, 9, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FinancialTransaction e = entry(c.type, 5000, c.reference, c.recorded);
    EXPECT_EQ(FinancialReportCalculator::belongsToSeason(e, 2025), c.kept);
    // The passport entry of 6000 is recorded on the default day and always kept, so a kept case
    // gives 2 entries and 11000, and a dropped one gives 1 and 6000.
    const auto s = sheet({e, entry(Type::passport, 6000)});
    EXPECT_EQ(s.studentTransactions().size(), c.kept ? 2u : 1u);
    EXPECT_EQ(s.totalPaidForStudent(), c.kept ? 11000 : 6000);
  }
}

TEST(FinancialReportMonths, OnlyTheExactReferencePaysAMonth) {
  // June and July share their first letters: a June payment never pays July.
  const auto june = sheet({entry(Type::training, 5000, QStringLiteral("Juin 2026"))});
  EXPECT_EQ(month(june, 6).status, st::kPaid);
  EXPECT_EQ(month(june, 7).status, st::kUnpaid);
  EXPECT_EQ(month(june, 7).paid, 0);
  EXPECT_EQ(line(june, QStringLiteral("Entraînements")).paid, 5000);
  EXPECT_EQ(june.totalPaidForStudent(), 5000);

  struct Case {
    QString reference;
    Type type;
    bool pays;
  };
  // Only an exact match pays July: the name with the same case, spelled in full, followed by the
  // season's year and nothing else, on a training entry.
  const Case cases[] = {
      {QStringLiteral("Juillet 2026"), Type::training, true},
      {QStringLiteral("juillet 2026"), Type::training, false},
      {QStringLiteral("Jui 2026"), Type::training, false},
      {QStringLiteral("Juillet 2026 (avance)"), Type::training, false},
      {QStringLiteral("2026 Juillet"), Type::training, false},
      {QStringLiteral("Juillet 2025"), Type::training, false},
      {QStringLiteral("Juillet 2026"), Type::registration, false},  // other kinds never pay a month
  };
  for (const Case& c : cases) {
    const auto s = sheet({entry(c.type, 5000, c.reference)});
    EXPECT_EQ(month(s, 7).paid, c.pays ? 5000 : 0) << c.reference.toStdString();
    // The June check makes sure no near miss leaks into the month before.
    EXPECT_EQ(month(s, 6).paid, 0) << c.reference.toStdString();
  }
}

TEST(FinancialReportMonths, SumsEntriesOfAMonthAndKeepsTheLatestTime) {
  const QDateTime early(QDate(2025, 9, 2), QTime(8, 0));
  const QDateTime late(QDate(2025, 9, 20), QTime(17, 30));
  // The third entry has another student id, so it is neither summed nor taken as the latest time,
  // even though it is a day later.
  const auto c = sheet({entry(Type::training, 2000, QStringLiteral("Septembre 2025"), early),
                        entry(Type::training, 3000, QStringLiteral("Septembre 2025"), late),
                        entry(Type::training, 9000, QStringLiteral("Septembre 2025"), late.addDays(1),
                              QStringLiteral("someone-else"))});
  EXPECT_EQ(month(c, 9).paid, 5000);
  EXPECT_EQ(month(c, 9).status, st::kPaid);
  ASSERT_TRUE(month(c, 9).lastPaymentAt.has_value());
  // The latest time is the largest recording time among the counted entries: the 17:30 entry of
  // the 20th, not the 08:00 one.
  EXPECT_EQ(*month(c, 9).lastPaymentAt, LocalDateTime(late));
  EXPECT_FALSE(month(c, 10).lastPaymentAt.has_value());
  ASSERT_EQ(c.studentTransactions().size(), 2u) << "another member's entry is not this sheet's";
  // Entries are sorted by recording time, newest first.
  EXPECT_EQ(c.studentTransactions()[0].transactionDate, LocalDateTime(late)) << "newest first";
}

// A single 60000 payment fills only the month it names. The line shows paid because 60000 reaches
// its due of 60000, yet its remaining of 55000 is the sum of the months' remainders (0 + 11 ×
// 5000), not due minus paid.
TEST(FinancialReportMonths, OnePaymentAboveTheFeeDoesNotPayOtherMonths) {
  const auto c = sheet({entry(Type::training, 60000, QStringLiteral("Septembre 2025"))});
  EXPECT_EQ(month(c, 9).status, st::kPaid);
  EXPECT_EQ(c.unpaidMonths(), 11);
  const models::PaymentSituation& training = line(c, QStringLiteral("Entraînements"));
  EXPECT_EQ(training.due, 60000);
  EXPECT_EQ(training.paid, 60000);
  EXPECT_EQ(training.status, st::kPaid);
  EXPECT_EQ(training.remaining, 55000);
}

TEST(FinancialReportMonths, WithoutAMonthlyFee) {
  // With a monthly fee of zero, a paid month is paid, while months with nothing paid take kNotSet
  // and leave all three counts.
  const auto c = sheet({entry(Type::training, 3000, QStringLiteral("Mars 2026"))}, settings(15000, 0));
  EXPECT_EQ(month(c, 3).status, st::kPaid);
  EXPECT_EQ(month(c, 4).status, st::kNotSet);
  EXPECT_EQ(c.paidMonths() + c.unpaidMonths() + c.partialMonths(), 1) << "months not set are in no count";
  // An empty training line still shows kToCheck, because lines and months pass different zero
  // words to the status rule.
  EXPECT_EQ(line(sheet({}, settings(15000, 0)), QStringLiteral("Entraînements")).status, st::kToCheck);
}

TEST(FinancialReportMissingData, NoMemberNoSettingsOddSeason) {
  // Without a member nothing is computed, even with an entry in the journal, and no report can be
  // built.
  const FinancialReportCalculator nobody(std::nullopt, kSeason, settings(), {entry(Type::training, 1)}, kToday);
  EXPECT_TRUE(nobody.situations().empty());
  EXPECT_TRUE(nobody.trainingMonths().empty());
  EXPECT_TRUE(nobody.studentTransactions().empty());
  EXPECT_FALSE(nobody.buildReport(QStringLiteral("Club")).has_value());

  // Without settings there are no lines, but the twelve months still exist with a due of 0, so a
  // 5000 payment makes March paid under the zero-due rule.
  const auto unset = sheet({entry(Type::training, 5000, QStringLiteral("Mars 2026"))}, std::nullopt);
  EXPECT_TRUE(unset.situations().empty());
  ASSERT_EQ(unset.trainingMonths().size(), 12u);
  EXPECT_EQ(month(unset, 4).due, 0);
  EXPECT_EQ(month(unset, 3).status, st::kPaid);
  EXPECT_EQ(unset.totalDue(), 0);

  // A key without a leading year: the months start in August of this calendar year.
  const auto odd = sheet({}, settings(), member(), QStringLiteral("saison"));
  EXPECT_EQ(odd.trainingMonths().front().year, 2026);
  EXPECT_EQ(odd.trainingMonths().back().year, 2027);
}

TEST(FinancialReportSnapshot, HoldsEveryFigureOfTheMoment) {
  // October is paid in full and November half-paid (2500 of 5000), which gives 7500 paid, one paid
  // month, one partial and ten unpaid.
  const auto c = sheet({entry(Type::training, 5000, QStringLiteral("Octobre 2025")),
                        entry(Type::training, 2500, QStringLiteral("Novembre 2025"))});
  // The report copies the club name, season, member, and each list and total the calculator
  // exposes at that moment.
  const std::optional<models::FinancialReport> r = c.buildReport(QStringLiteral("Dojang Velmaron"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->clubName, QStringLiteral("Dojang Velmaron"));
  EXPECT_EQ(r->season, kSeason);
  EXPECT_EQ(r->student, member());
  EXPECT_EQ(r->situations, c.situations());
  EXPECT_EQ(r->trainingMonths, c.trainingMonths());
  EXPECT_EQ(r->transactions, c.studentTransactions());
  EXPECT_EQ(r->totalDue, c.totalDue());
  EXPECT_EQ(r->totalPaid, 7500);
  EXPECT_EQ(r->totalRemaining, c.totalRemaining());
  EXPECT_EQ(r->paidMonths, 1);
  EXPECT_EQ(r->partialMonths, 1);
  EXPECT_EQ(r->unpaidMonths, 10);
}

}  // namespace
