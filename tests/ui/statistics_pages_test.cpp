// The club statistics, the operations journal and the financial statistics pages'
// states, without a window, over the embedded store.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "models/financial_transaction.h"
#include "models/user_role.h"
#include "page_fixture.h"
#include "pages/finance/calendar_season.h"
#include "pages/dashboards/dashboard_figures.h"
#include "pages/finance/financial_operations_journal.h"
#include "pages/finance/financial_operations_page_state.h"
#include "pages/finance/financial_statistics_page_state.h"
#include "pages/statistics/share_bar.h"
#include "pages/statistics/statistics_figures.h"
#include "pages/statistics/statistics_page_state.h"
#include "services/financial_transaction_service.h"
#include "support/qt_printers.h"

namespace {

using models::FinancialTransactionType;
using models::OrderedIntMap;
namespace statistics = pages::statistics;
namespace operations = pages::operations;

// Builds an active club with the given id; the default "club1" matches the paths that member() and
// entry() write under, and tests pass the id "a/b" to make the store's reads and deletions fail.
pages::ClubValue clubValue(const QString& id = QStringLiteral("club1")) {
  models::Club club;
  club.id = id;
  club.name = QStringLiteral("Dojang Velmaron");
  club.active = true;
  return pages::ClubValue(club);
}

// Finds the card with the given title in the page's list of maps and returns its text; the "<no
// card>" answer makes a missing card show up as a mismatch instead of as an empty string.
QString cardValue(const QVariantList& cards, const QString& title) {
  for (const QVariant& card : cards)
    if (card.toMap().value(QStringLiteral("title")).toString() == title)
      return card.toMap().value(QStringLiteral("text")).toString();
  return QStringLiteral("<no card>");
}

// ---- figures

TEST(StatisticsFigures, AmountsAndPercentages) {
  // Amounts are shown with a space between each group of three digits followed by " F CFA":
  // 1234567 becomes "1 234 567 F CFA".
  struct Amount {
    std::int64_t amount;
    const char* shown;
  };
  for (const Amount& c : {Amount{0, "0 F CFA"}, Amount{950, "950 F CFA"}, Amount{1000, "1 000 F CFA"},
                          Amount{1234567, "1 234 567 F CFA"}}) {
    models::ClubStatistics stats;
    stats.totalRevenue = c.amount;
    EXPECT_EQ(cardValue(pages::dashboard::toVariantList(statistics::summaryCards(stats)), QStringLiteral("Recettes")),
              QString::fromUtf8(c.shown));
  }

  struct Percent {
    std::int64_t part;
    std::int64_t whole;
    const char* shown;
  };
  // Each case is part, whole and the expected text: a whole of 0 gives "0 %" whatever the part,
  // and one decimal is shown only when the result is not a whole percentage, as in 2/3 giving
  // "66.7 %".
  const Percent percents[] = {
      {0, 0, "0 %"},        {3, 0, "0 %"},        {3, 4, "75 %"},     {2, 3, "66.7 %"},  {1, 8, "12.5 %"},
      {1, 1, "100 %"},      {0, 5, "0 %"},        {1, 3, "33.3 %"},
      // A whole percentage shows no decimal, even where a double misses it (0.29 * 100).
      {29, 100, "29 %"},
      // Halves of a tenth round up.
      {1, 16, "6.3 %"},     {3, 16, "18.8 %"},    {1, 80, "1.3 %"},   {1, 40, "2.5 %"},
  };
  for (const Percent& c : percents)
    EXPECT_EQ(statistics::formatPercent(c.part, c.whole), QString::fromUtf8(c.shown)) << c.part << "/" << c.whole;

  // roundedShare gives a whole percentage: 1/8 is 12.5 and becomes 13, 3/8 is 37.5 and becomes 38,
  // and a sum of 0 gives 0.
  struct Share {
    std::int64_t value;
    std::int64_t sum;
    std::int64_t percent;
  };
  // Whole percents, halves away from zero.
  for (const Share& c : {Share{1, 3, 33}, Share{2, 3, 67}, Share{1, 2, 50}, Share{1, 8, 13}, Share{3, 8, 38},
                         Share{0, 4, 0}, Share{0, 0, 0}, Share{5, 5, 100}})
    EXPECT_EQ(statistics::roundedShare(c.value, c.sum), c.percent) << c.value << "/" << c.sum;
}

// Eight cards are checked in a fixed order; the activity rate is active over total students, 2 of
// 3, shown as "66.7 %".
TEST(StatisticsFigures, SummaryCardsInTheirOrder) {
  models::ClubStatistics s;
  s.totalStudents = 3;
  s.activeStudents = 2;
  s.maleCount = 1;
  s.femaleCount = 2;
  s.danCount = 1;
  s.totalRevenue = 41000;
  s.presentCount = 5;
  s.lateCount = 1;
  s.absentCount = 2;
  s.attendanceRecordCount = 9;
  QStringList titles, values;
  for (const pages::dashboard::Card& card : statistics::summaryCards(s)) {
    titles << card.title;
    values << card.text;
  }
  EXPECT_EQ(titles, (QStringList{"Élèves", "Élèves actifs", "Hommes", "Femmes", "DAN", "Recettes",
                                 "Taux d’activité", "Taux de présence"}));
  // Late records count as present: 6 of 9.
  EXPECT_EQ(values, (QStringList{"3", "2", "1", "2", "1", "41 000 F CFA", "66.7 %", "66.7 %"}));
}

// distributionRows orders the rows by count, largest first; Verte and Bleue both have 2 and keep
// the order in which they were given.
TEST(StatisticsFigures, DistributionsLargestFirstWithTheirShares) {
  using Row = statistics::ShareRow;
  const std::vector<Row> grades = statistics::distributionRows(
      OrderedIntMap{{QStringLiteral("Jaune"), 1}, {QStringLiteral("Verte"), 2}, {QStringLiteral("Blanche"), 3},
                    {QStringLiteral("Bleue"), 2}});
  ASSERT_EQ(grades.size(), 4u);
  // Each row holds an empty first field, the label, the count with its rounded share and the
  // fraction of the sum: Blanche is 3 of 8, 37.5 % shown as 38 %, fraction 0.375.
  const Row expected[] = {{QString(), QStringLiteral("Blanche"), QStringLiteral("3 (38 %)"), 3.0 / 8},
                          {QString(), QStringLiteral("Verte"), QStringLiteral("2 (25 %)"), 2.0 / 8},
                          {QString(), QStringLiteral("Bleue"), QStringLiteral("2 (25 %)"), 2.0 / 8},
                          {QString(), QStringLiteral("Jaune"), QStringLiteral("1 (13 %)"), 1.0 / 8}};
  for (std::size_t i = 0; i < grades.size(); ++i) EXPECT_EQ(grades[i], expected[i]) << i;

  // Shares rounded one by one need not add up to 100.
  for (const Row& row : statistics::distributionRows(
           OrderedIntMap{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}}))
    EXPECT_EQ(row.value, QStringLiteral("1 (33 %)"));
  // An empty map gives no rows, so no division by a zero sum happens.
  EXPECT_TRUE(statistics::distributionRows({}).empty());

  // Months sort by count, not by month.
  const std::vector<Row> months = statistics::distributionRows(
      OrderedIntMap{{QStringLiteral("2026-01"), 1}, {QStringLiteral("2026-03"), 4}, {QStringLiteral("2025-12"), 2}});
  EXPECT_EQ(months[0].label, QStringLiteral("2026-03"));
  EXPECT_EQ(months[1].label, QStringLiteral("2025-12"));

  // revenueRows sets the first field to "payments", shows the amounts and also orders the largest
  // first: 15000 of 20000 gives 0.75, so it comes before 5000 at 0.25.
  const std::vector<Row> revenue = statistics::revenueRows(
      OrderedIntMap{{QStringLiteral("Cotisations"), 5000}, {QStringLiteral("Licence + assurance"), 15000}});
  ASSERT_EQ(revenue.size(), 2u);
  EXPECT_EQ(revenue[0], (Row{QStringLiteral("payments"), QStringLiteral("Licence + assurance"),
                             QStringLiteral("15 000 F CFA"), 0.75}));
  EXPECT_EQ(revenue[1].value, QStringLiteral("5 000 F CFA"));
  EXPECT_DOUBLE_EQ(revenue[1].fraction, 0.25);
}

// cardColumns gives 3 columns from 900, 2 from 600 and 1 below; cardWidth takes 12 off for each
// gap between columns and divides what is left.
TEST(StatisticsFigures, CardsThreeTwoOrOneARow) {
  struct Width {
    double available;
    int columns;
  };
  for (const Width& c : {Width{1200, 3}, Width{900, 3}, Width{899, 2}, Width{600, 2}, Width{599, 1}, Width{320, 1}})
    EXPECT_EQ(statistics::cardColumns(c.available), c.columns) << c.available;
  EXPECT_DOUBLE_EQ(statistics::cardWidth(924), 300);  // (924 - 2 x 12) / 3
  // 612 gives two columns: (612 - 12) / 2 = 300.
  EXPECT_DOUBLE_EQ(statistics::cardWidth(612), 300);
  // A single column has no gap, so it takes the whole width.
  EXPECT_DOUBLE_EQ(statistics::cardWidth(500), 500);
  // The finance pages' three totals: side by side or one above the other.
  for (const Width& c : {Width{716, 3}, Width{660, 3}, Width{659, 1}})
    EXPECT_EQ(statistics::totalColumns(c.available), c.columns) << c.available;
}

// shareFraction gives part over whole, held between 0 and 1.
TEST(ShareBars, FractionsHeldBetweenZeroAndOne) {
  struct Case {
    std::int64_t part;
    std::int64_t whole;
    double fraction;
  };
  const Case cases[] = {
      {25000, 100000, 0.25}, {0, 100000, 0}, {100000, 100000, 1},
      // Held between 0 and 1.
      {150, 100, 1}, {-5, 100, 0},
      // A whole below 1 leaves the bar empty.
      {500, 0, 0}, {0, 0, 0}, {500, -3, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pages::shareFraction(c.part, c.whole), c.fraction) << c.part << "/" << c.whole;
}

// The financial revenue rows always list the same five kinds in this order, each with its fraction
// of totalCollected rather than of their own sum.
TEST(ShareBars, RevenueRowsOfTheSeason) {
  models::FinancialDashboard d;
  d.season = QStringLiteral("2026-2027");
  d.totalCollected = 100000;
  d.insuranceTotal = 15000;
  d.trainingTotal = 25000;
  d.registrationTotal = 40000;
  d.gradeTotal = 0;
  d.beltTotal = 5000;
  using Row = pages::financial_statistics::RevenueRow;
  const std::vector<Row> rows = pages::financial_statistics::revenueRows(d);
  const std::vector<Row> expected{{QStringLiteral("Assurance"), QStringLiteral("15 000 F CFA"), 0.15},
                                  {QStringLiteral("Entraînements"), QStringLiteral("25 000 F CFA"), 0.25},
                                  {QStringLiteral("Inscriptions"), QStringLiteral("40 000 F CFA"), 0.4},
                                  {QStringLiteral("Passages de grade"), QStringLiteral("0 F CFA"), 0},
                                  {QStringLiteral("Passages de ceinture"), QStringLiteral("5 000 F CFA"), 0.05}};
  EXPECT_EQ(rows, expected);  // the other kinds count in the total only: 0.85 of it
  // A total of 0 gives every row a fraction of 0 instead of dividing by zero.
  d.totalCollected = 0;
  for (const Row& row : pages::financial_statistics::revenueRows(d)) EXPECT_EQ(row.fraction, 0) << row.label.toStdString();

  // What the members owe, or that it could not be summed: never a zero in its place.
  d.outstandingTotal = 52000;
  EXPECT_EQ(pages::financial_statistics::outstandingText(d), QStringLiteral("52 000 F CFA"));
  // With no outstanding total the text reads "Indisponible", so a sum that could not be made is
  // never shown as owing nothing.
  d.outstandingTotal.reset();
  EXPECT_EQ(pages::financial_statistics::outstandingText(d), QStringLiteral("Indisponible"));
}

// ---- pages over the store

class StatisticsPages : public uitest::PageTest {
 protected:
  // Writes a member document straight into the store under the club1 path; the defaults make the
  // member readable and active, and each key given in extra replaces the default of the same name.
  void member(const QString& id, const QString& first, const QString& last, const QString& code, store::Map extra = {}) {
    store::Map data{{"clubId", "club1"}, {"firstName", first},  {"lastName", last},
                    {"code", code},      {"gender", "Masculin"}, {"grade", "Jaune"},
                    {"kup", "9e KUP"},   {"active", true},      {"createdAt", "2026-03-05T10:00:00.000"}};
    for (std::size_t i = 0; i < extra.size(); ++i) data.insert(extra.keyAt(i), extra.valueAt(i));
    writeDocument(QStringLiteral("clubs/club1/students/") + id, data);
  }

  // Records a transaction through the service instead of writing the document, so it is stored as
  // the application stores it; the call blocks until the write completes.
  void entry(const QString& id, const QString& student, const QString& season, FinancialTransactionType type,
             const QString& reference, std::int64_t amount, const QDateTime& at) {
    models::FinancialTransaction t;
    t.id = id;
    t.clubId = QStringLiteral("club1");
    t.studentId = student;
    t.season = season;
    t.type = type;
    t.reference = reference;
    t.amount = amount;
    t.transactionDate = models::LocalDateTime(at);
    t.recordedBy = QStringLiteral("u1");
    services::FinancialTransactionService service = session()->financialTransactions();
    testsupport::wait(service.addTransaction(t));
  }

  // Reads the transaction document back from the store and blocks until the answer comes.
  bool stored(const QString& id) {
    return testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/") + id).get()).exists();
  }

  // All entries fall in March 2026, by default at 09:05, which the journal shows as "dd/MM/yyyy
  // 09:05".
  static QDateTime day(int d, int hour = 9, int minute = 5) { return QDateTime(QDate(2026, 3, d), QTime(hour, minute)); }
};

// Three members (two women, since "Féminin" and "feminin" are both counted; one inactive), three
// attendance records and two payments of 5000 and 1229567, which add up to 1234567.
TEST_F(StatisticsPages, ClubFiguresThenAFailedReloadHidesThem) {
  member(QStringLiteral("s1"), QStringLiteral("Awa"), QStringLiteral("Diop"), QStringLiteral("VMR-0001"),
         {{"gender", "Féminin"}});
  member(QStringLiteral("s2"), QStringLiteral("Binta"), QStringLiteral("Ba"), QStringLiteral("VMR-0002"),
         {{"gender", "feminin"}, {"grade", "Verte"}, {"kup", "7e KUP"}});
  member(QStringLiteral("s3"), QStringLiteral("Moussa"), QStringLiteral("Fall"), QStringLiteral("VMR-0003"),
         {{"active", false}, {"dan", "1er Dan"}});
  writeDocument(QStringLiteral("clubs/club1/attendance/a1"), {{"studentId", "s1"}, {"date", "2026-03-05"}, {"status", "present"}});
  writeDocument(QStringLiteral("clubs/club1/attendance/a2"), {{"studentId", "s2"}, {"date", "2026-03-05"}, {"status", "late"}});
  writeDocument(QStringLiteral("clubs/club1/attendance/a3"), {{"studentId", "s3"}, {"date", "2026-03-05"}, {"status", "absent"}});
  entry(QStringLiteral("j1"), QStringLiteral("s1"), QStringLiteral("2026-2027"), FinancialTransactionType::training,
        QStringLiteral("Mars 2026"), 5000, day(5));
  entry(QStringLiteral("j2"), QStringLiteral("s2"), QStringLiteral("2026-2027"),
        FinancialTransactionType::licenseInsurance, QStringLiteral("2026-2027"), 1229567, day(6));

  pages::StatisticsPageState page;
  page.setSession(session());
  page.setClub(clubValue());
  // A new page counts as loading until its first read ends, so no empty figures are shown before
  // load().
  EXPECT_TRUE(page.loading()) << "loading from its creation";
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_TRUE(page.ready()) << page.errorMessage().toStdString();
  const QVariantList cards = page.cards();
  EXPECT_EQ(cardValue(cards, QStringLiteral("Élèves")), QStringLiteral("3"));
  EXPECT_EQ(cardValue(cards, QStringLiteral("Femmes")), QStringLiteral("2"));
  EXPECT_EQ(cardValue(cards, QStringLiteral("Taux d’activité")), QStringLiteral("66.7 %"));
  EXPECT_EQ(cardValue(cards, QStringLiteral("Taux de présence")), QStringLiteral("66.7 %"));
  EXPECT_EQ(cardValue(cards, QStringLiteral("Recettes")), QStringLiteral("1 234 567 F CFA"));
  // s1 and s3 keep the default grade Jaune and s2 is Verte, so Jaune comes first with 2 of 3,
  // shown as 67 %.
  ASSERT_EQ(page.gradeRows().size(), 2);
  EXPECT_EQ(page.gradeRows()[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Jaune"));
  EXPECT_EQ(page.gradeRows()[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("2 (67 %)"));
  EXPECT_EQ(page.revenueRows()[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Licence + assurance"));
  const QVariantList attendance = page.attendanceRows();
  // Present, absent, late and the record count: the late record is listed on its own here,
  // although the presence rate counts it as present.
  ASSERT_EQ(attendance.size(), 4);
  QStringList shown;
  for (const QVariant& row : attendance)
    shown << row.toMap().value(QStringLiteral("label")).toString() + u'=' + row.toMap().value(QStringLiteral("value")).toString();
  EXPECT_EQ(shown, (QStringList{"Présents=1", "Absents=1", "Retards=1", "Enregistrements=3"}));
  // The record count row has no bar, unlike the three status rows.
  EXPECT_FALSE(attendance[3].toMap().value(QStringLiteral("bar")).toBool());

  // A member that cannot be read fails the next read: the older figures stay hidden.
  member(QStringLiteral("s4"), QStringLiteral("Koffi"), QStringLiteral("Mensah"), QStringLiteral("VMR-0004"),
         {{"firstName", 12}});
  page.load();
  // load() marks the page as loading and not ready at once, so the previous figures stop showing
  // before the read ends.
  EXPECT_TRUE(page.loading());
  EXPECT_FALSE(page.ready());
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_FALSE(page.ready());
  EXPECT_TRUE(page.errorMessage().startsWith(QStringLiteral("Impossible de charger les statistiques : ")))
      << page.errorMessage().toStdString();
  // The message carries a detail after its prefix, not the prefix alone.
  EXPECT_GT(page.errorMessage().size(), QStringLiteral("Impossible de charger les statistiques : ").size());

  // "Réessayer" once the member reads again.
  member(QStringLiteral("s4"), QStringLiteral("Koffi"), QStringLiteral("Mensah"), QStringLiteral("VMR-0004"));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_TRUE(page.ready());
  EXPECT_TRUE(page.errorMessage().isEmpty());
  EXPECT_EQ(cardValue(page.cards(), QStringLiteral("Élèves")), QStringLiteral("4"));
}

// With no member, record or payment, every figure reads zero and every list is empty rather than
// failing.
TEST_F(StatisticsPages, EmptyClubShowsZeros) {
  pages::StatisticsPageState page;
  page.setSession(session());
  page.setClub(clubValue());
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_TRUE(page.ready());
  EXPECT_EQ(cardValue(page.cards(), QStringLiteral("Élèves")), QStringLiteral("0"));
  EXPECT_EQ(cardValue(page.cards(), QStringLiteral("Taux d’activité")), QStringLiteral("0 %"));
  EXPECT_EQ(cardValue(page.cards(), QStringLiteral("Taux de présence")), QStringLiteral("0 %"));
  EXPECT_EQ(cardValue(page.cards(), QStringLiteral("Recettes")), QStringLiteral("0 F CFA"));
  EXPECT_TRUE(page.gradeRows().isEmpty());
  EXPECT_TRUE(page.kupRows().isEmpty());
  EXPECT_TRUE(page.revenueRows().isEmpty());
  EXPECT_TRUE(page.monthRows().isEmpty());
}

// ---- the operations journal

class OperationsJournal : public StatisticsPages {
 protected:
  // Six entries for two members and one unknown student id zz9: e1, e2, e4 and e5 belong to the
  // current season, e3 to the previous one, and e6's season has a trailing blank, so it matches
  // neither; their days go down from the 20th to the 5th.
  void SetUp() override {
    StatisticsPages::SetUp();
    member(QStringLiteral("s1"), QStringLiteral("Awa"), QStringLiteral("Diop"), QStringLiteral("VMR-0012"));
    member(QStringLiteral("s2"), QStringLiteral("Moussa"), QStringLiteral("Fall"), QStringLiteral("VMR-0003"),
           {{"active", false}});
    // Both seasons come from today's date, so the test follows the clock instead of a fixed year.
    cur = pages::finance::calendarSeason();
    prev = pages::finance::calendarSeason(QDate::currentDate().addYears(-1));
    entry(QStringLiteral("e1"), QStringLiteral("s1"), cur, FinancialTransactionType::belt, QStringLiteral("Jaune"), 5000, day(20));
    entry(QStringLiteral("e2"), QStringLiteral("s2"), cur, FinancialTransactionType::dobok, QStringLiteral("M"), 15000, day(19));
    entry(QStringLiteral("e3"), QStringLiteral("s1"), prev, FinancialTransactionType::training,
          QStringLiteral("Mars 2025"), 5000, day(18));
    entry(QStringLiteral("e4"), QStringLiteral("zz9"), cur, FinancialTransactionType::licenseInsurance, cur, 12000, day(17));
    entry(QStringLiteral("e5"), QStringLiteral("s2"), cur, FinancialTransactionType::insurance,
          QStringLiteral("Ceinture noire"), 1000, day(16));
    entry(QStringLiteral("e6"), QStringLiteral("s2"), cur + u' ', FinancialTransactionType::training,
          QStringLiteral("Avril 2026"), 999, day(5));
  }

  // Requires load() to set loading at once, then waits for it to end and fails the test if an
  // error was shown.
  void open(pages::FinancialOperationsPageState& page, models::UserRole role) {
    page.setClub(clubValue());
    page.setRole(static_cast<int>(role));
    page.load();
    ASSERT_TRUE(page.loading());
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    ASSERT_TRUE(page.errorMessage().isEmpty()) << page.errorMessage().toStdString();
  }

  // listed() gives positions in the journal's entries; this turns them into ids so that cases
  // compare order and content.
  static QStringList listedIds(const pages::FinancialOperationsPageState& page) {
    QStringList ids;
    for (std::size_t i : page.listed()) ids << page.journal().entries()[i].id;
    return ids;
  }

  QString cur;
  QString prev;
};

TEST_F(OperationsJournal, FiltersAndTotals) {
  pages::FinancialOperationsPageState page;
  page.setSession(session());
  ASSERT_NO_FATAL_FAILURE(open(page, models::UserRole::tresorier));
  EXPECT_EQ(page.seasonText(), cur) << "opens on the current calendar year's season";
  // The grand total adds all six entries, 5000 + 15000 + 5000 + 12000 + 1000 + 999 = 38999, and
  // stays the same whatever the filters.
  EXPECT_EQ(page.grandTotal(), QStringLiteral("38 999 F CFA"));

  struct Case {
    const char* what;
    QString search;
    QString season;
    int type;  // 0: every kind, else 1 + the kind
    QStringList ids;
    const char* shownTotal;
  };
  const auto kind = [](FinancialTransactionType t) { return static_cast<int>(t) + 1; };
  // Each case sets search, season and kind together; the opening view lists the current season
  // only: 5000 + 15000 + 12000 + 1000 = 33000.
  const Case cases[] = {
      {"the page as it opens", {}, cur, 0, {"e1", "e2", "e4", "e5"}, "33 000 F CFA"},
      {"every season", {}, {}, 0, {"e1", "e2", "e3", "e4", "e5", "e6"}, "38 999 F CFA"},
      {"a trailing blank is trimmed", {}, cur + QStringLiteral("  "), 0, {"e1", "e2", "e4", "e5"}, "33 000 F CFA"},
      {"another spacing matches nothing", {}, QString(cur).replace(u'-', QStringLiteral(" - ")), 0, {}, "0 F CFA"},
      {"a member code in any case", QStringLiteral("vmr-0012"), {}, 0, {"e1", "e3"}, "10 000 F CFA"},
      {"a member's name", QStringLiteral(" AWA "), {}, 0, {"e1", "e3"}, "10 000 F CFA"},
      {"ceinture: the belt label and a reference", QStringLiteral("ceinture"), {}, 0, {"e1", "e5"}, "6 000 F CFA"},
      {"dobok through its label", QStringLiteral("dobok"), {}, 0, {"e2"}, "15 000 F CFA"},
      {"an unknown member is found by its kind", QStringLiteral("licence"), {}, 0, {"e4"}, "12 000 F CFA"},
      {"but not by its identifier", QStringLiteral("zz9"), {}, 0, {}, "0 F CFA"},
      {"licence and insurance kind", {}, {}, kind(FinancialTransactionType::licenseInsurance), {"e4"}, "12 000 F CFA"},
      {"insurance kind", {}, {}, kind(FinancialTransactionType::insurance), {"e5"}, "1 000 F CFA"},
      {"the three together", QStringLiteral("fall"), cur, kind(FinancialTransactionType::dobok), {"e2"}, "15 000 F CFA"},
  };
  // All three filters are set on every case, so no filter from the previous case is carried over.
  for (const Case& c : cases) {
    page.setSearchText(c.search);
    page.setSeasonText(c.season);
    page.setTypeIndex(c.type);
    EXPECT_EQ(listedIds(page), c.ids) << c.what;
    EXPECT_EQ(page.shownTotal(), QString::fromUtf8(c.shownTotal)) << c.what;
    EXPECT_EQ(page.operationsCount(), QString::number(c.ids.size())) << c.what;
    EXPECT_EQ(page.countText(), QString::number(c.ids.size()) + QStringLiteral(" opération(s)")) << c.what;
    EXPECT_EQ(page.entries()->rowCount(), c.ids.size()) << c.what;
    EXPECT_EQ(page.grandTotal(), QStringLiteral("38 999 F CFA")) << c.what;
  }

  // clearFilters empties search and season and sets the kind back to index 0, so all six entries
  // are listed.
  page.clearFilters();
  EXPECT_EQ(page.searchText(), QString());
  EXPECT_EQ(page.seasonText(), QString());
  EXPECT_EQ(page.typeIndex(), 0);
  EXPECT_EQ(page.listedCount(), 6);
  // The first of the 11 choices stands for every kind; the others follow the order of the kind
  // values plus one.
  EXPECT_EQ(page.typeChoices().size(), 11);
  EXPECT_EQ(page.typeChoices()[0], QStringLiteral("Tous les types"));
  EXPECT_EQ(page.typeChoices()[5], QStringLiteral("Tenue / Dobok"));
}

// With no filter the rows follow the date, latest first: e1 on the 20th is row 0 and e6 on the 5th
// is row 5.
TEST_F(OperationsJournal, LinesOfKnownAndUnknownMembers) {
  pages::FinancialOperationsPageState page;
  page.setSession(session());
  ASSERT_NO_FATAL_FAILURE(open(page, models::UserRole::tresorier));
  page.clearFilters();
  const pages::FinancialOperationsModel& model = *page.entries();
  const auto at = [&](int row, int role) { return model.data(model.index(row), role).toString(); };
  using M = pages::FinancialOperationsModel;
  EXPECT_EQ(at(0, M::TitleRole), QStringLiteral("Awa Diop"));
  EXPECT_EQ(at(0, M::DetailsRole), QStringLiteral("VMR-0012 • Ceinture • Jaune"));
  EXPECT_EQ(at(0, M::StampRole), cur + QStringLiteral(" • 20/03/2026 09:05 • Enregistré par u1"));
  EXPECT_EQ(at(0, M::AmountRole), QStringLiteral("5 000 F CFA"));
  EXPECT_EQ(at(0, M::IconRole), QStringLiteral("circle"));
  // A member missing from the club is shown as "Élève" followed by the student id, and the id
  // takes the place of the member code.
  EXPECT_EQ(at(3, M::TitleRole), QStringLiteral("Élève zz9"));
  EXPECT_EQ(at(3, M::DetailsRole), QStringLiteral("zz9 • Licence + assurance • ") + cur);
  EXPECT_EQ(at(5, M::AmountRole), QStringLiteral("999 F CFA"));
  // The deletion prompt names the member, or the bare id when the member is unknown.
  EXPECT_EQ(page.deletionText(QStringLiteral("e4")),
            QStringLiteral("Cette action supprimera l’opération de zz9 d’un montant de 12 000 F CFA.\n\n"
                           "Cette action est irréversible."));
  EXPECT_EQ(page.deletionText(QStringLiteral("e2")),
            QStringLiteral("Cette action supprimera l’opération de Moussa Fall d’un montant de 15 000 F CFA.\n\n"
                           "Cette action est irréversible."));
}

// The president may delete; after the deletion the document is gone from the store and the
// filtered list, its total and the grand total are recomputed: 38999 - 15000 = 23999.
TEST_F(OperationsJournal, ThePresidentDeletesAndTheTotalsFollow) {
  pages::FinancialOperationsPageState page;
  page.setSession(session());
  ASSERT_NO_FATAL_FAILURE(open(page, models::UserRole::president));
  EXPECT_TRUE(page.canDelete());
  page.setSearchText(QStringLiteral("dobok"));
  ASSERT_EQ(listedIds(page), QStringList{"e2"});

  page.deleteTransaction(QStringLiteral("e2"));
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Opération supprimée."});
  EXPECT_FALSE(stored(QStringLiteral("e2")));
  EXPECT_EQ(page.listedCount(), 0);
  EXPECT_EQ(page.shownTotal(), QStringLiteral("0 F CFA"));
  EXPECT_EQ(page.operationsCount(), QStringLiteral("0"));
  EXPECT_EQ(page.grandTotal(), QStringLiteral("23 999 F CFA"));
  page.clearFilters();
  EXPECT_EQ(listedIds(page), (QStringList{"e1", "e3", "e4", "e5", "e6"}));

  // A deletion the store refuses leaves the list as it was.
  messages.clear();
  // With the club id "a/b" the store refuses the deletion, and the list keeps its five entries.
  page.setClub(clubValue(QStringLiteral("a/b")));
  page.deleteTransaction(QStringLiteral("e1"));
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Échec de la suppression : "))) << messages[0].toStdString();
  EXPECT_EQ(page.listedCount(), 5);
  EXPECT_TRUE(stored(QStringLiteral("e1")));
}

// Neither the treasurer nor the secretary may delete: the call changes nothing in the store or in
// the journal and shows no message, checked over 150 ms.
TEST_F(OperationsJournal, OnlyThePresidentDeletes) {
  for (models::UserRole role : {models::UserRole::tresorier, models::UserRole::secretaire}) {
    pages::FinancialOperationsPageState page;
    page.setSession(session());
    ASSERT_NO_FATAL_FAILURE(open(page, role));
    EXPECT_FALSE(page.canDelete());
    page.deleteTransaction(QStringLiteral("e1"));
    testsupport::expectNothingFor(std::chrono::milliseconds(150), "a deletion by an officer who may not delete");
    EXPECT_TRUE(stored(QStringLiteral("e1")));
    EXPECT_TRUE(page.journal().positionOf(QStringLiteral("e1")).has_value());
    EXPECT_TRUE(messages.isEmpty());
  }
}

// The failed load lists nothing and shows its message in place of the list.
TEST_F(OperationsJournal, AFailedLoadShowsItsMessageInPlaceOfTheList) {
  pages::FinancialOperationsPageState page;
  page.setSession(session());
  page.setClub(clubValue(QStringLiteral("a/b")));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_TRUE(page.errorMessage().startsWith(QStringLiteral("Impossible de charger les opérations : ")))
      << page.errorMessage().toStdString();
  EXPECT_EQ(page.listedCount(), 0);
  // The retry clears the message.
  page.setClub(clubValue());
  // load() clears the message at once, before the read ends; the list then holds the four entries
  // of the current season.
  page.load();
  EXPECT_TRUE(page.errorMessage().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_EQ(page.listedCount(), 4);
}

// ---- the financial statistics

TEST_F(OperationsJournal, FinancialStatisticsOfTheTypedSeason) {
  pages::FinancialStatisticsPageState page;
  page.setSession(session());
  page.setClub(clubValue());
  EXPECT_EQ(page.seasonText(), cur);
  EXPECT_FALSE(page.loading());
  page.setSeasonText(QStringLiteral("  ") + cur + QStringLiteral(" "));
  page.load();
  EXPECT_TRUE(page.loading());
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_TRUE(page.hasDashboard()) << page.errorMessage().toStdString();
  EXPECT_EQ(page.totalCollected(), QStringLiteral("33 000 F CFA"));
  EXPECT_EQ(page.transactionCount(), QStringLiteral("4"));
  EXPECT_EQ(page.seasonLine(), QStringLiteral("Saison analysée : ") + cur);
  // No fee settings: nothing is owed.
  EXPECT_EQ(page.outstandingTotal(), QStringLiteral("0 F CFA"));
  // Five rows in a fixed order; the first, insurance, adds e4 and e5: 12000 + 1000 = 13000 of
  // 33000, and the last, belts, holds e1's 5000.
  const QVariantList rows = page.revenueRows();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("amount")).toString(), QStringLiteral("13 000 F CFA"));
  EXPECT_DOUBLE_EQ(rows[0].toMap().value(QStringLiteral("fraction")).toDouble(), 13000.0 / 33000);
  EXPECT_DOUBLE_EQ(rows[4].toMap().value(QStringLiteral("fraction")).toDouble(), 5000.0 / 33000);

  // An empty field reads nothing and removes the figures.
  page.setSeasonText(QStringLiteral("   "));
  page.load();
  EXPECT_FALSE(page.loading());
  EXPECT_FALSE(page.hasDashboard());
  EXPECT_EQ(page.errorMessage(), QStringLiteral("Veuillez renseigner la saison."));
}

// Records each settled state as "season line|error", so any read that ended and changed the page
// would show up in the list.
TEST_F(OperationsJournal, TheLastStartedLoadSetsTheFigures) {
  pages::FinancialStatisticsPageState page;
  page.setSession(session());
  page.setClub(clubValue());
  QStringList seen;
  QObject::connect(&page, &pages::FinancialStatisticsPageState::stateChanged,
                   [&] { if (!page.loading()) seen << page.seasonLine() + u'|' + page.errorMessage(); });

  // The first read ends while the second runs: its figures never show.
  page.setSeasonText(prev);
  // The read of the previous season is overtaken by the read of the current one; only the later
  // result may change the page.
  page.load();
  page.setSeasonText(cur);
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "the overtaken read's figures");
  EXPECT_EQ(seen, QStringList{QStringLiteral("Saison analysée : ") + cur + u'|'});
  EXPECT_EQ(page.transactionCount(), QStringLiteral("4"));

  // A read overtaken by an empty field ends later and changes nothing.
  seen.clear();
  // The read of the previous season is overtaken by a load with an empty field, which settles at
  // once; when the older read ends later, it must neither show figures nor record a state.
  page.setSeasonText(prev);
  page.load();
  page.setSeasonText(QString());
  page.load();
  testsupport::expectNothingFor(std::chrono::milliseconds(300), "the read overtaken by the empty field");
  EXPECT_EQ(seen, QStringList{QStringLiteral("|Veuillez renseigner la saison.")});
  EXPECT_FALSE(page.hasDashboard());
}

// A failed read after a successful one removes the figures already shown, so older figures never
// sit next to an error.
TEST_F(OperationsJournal, AFailedSeasonReadRemovesTheFigures) {
  pages::FinancialStatisticsPageState page;
  page.setSession(session());
  page.setClub(clubValue());
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  ASSERT_TRUE(page.hasDashboard());
  page.setClub(clubValue(QStringLiteral("a/b")));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_FALSE(page.hasDashboard());
  EXPECT_TRUE(page.errorMessage().startsWith(QStringLiteral("Impossible de charger les statistiques : ")))
      << page.errorMessage().toStdString();
}

}  // namespace
