// The dues page and the finance page without a window: the month's figures by the
// entries' references, the dashboard's cards, the history, a member's unpaid amounts,
// the fee settings form, and each read that fails shown as a failure.
#include <gtest/gtest.h>

#include "finance_dues_fixture.h"
#include "page_fixture.h"
#include "pages/components/club_value.h"
#include "pages/finance/cotisations_page_state.h"
#include "pages/finance/finance_page_state.h"
#include "pages/finance/finance_page_tariffs_state.h"
#include "pages/finance/paiements_page_state.h"
#include "platform/cloud/cloud_app.h"
#include "services/financial_settings_service.h"
#include "services/payment_record_service.h"
#include "support/wait.h"

namespace {

using financeui::addEntry;
using financeui::addMember;
using financeui::at;
using financeui::kClub;
using models::FinancialTransaction;
using models::FinancialTransactionType;
using pages::CotisationsPageState;
using pages::FinancePageState;
using pages::FinanceTariffsState;
using pages::cotisations::DuesFigures;
using Type = models::FinancialTransactionType;

// The season every page in these tests is set to, and the season addEntry stamps on the entries
// that should be read.
const QString kSeason = QStringLiteral("2026-2027");

// Holds only kClub's identifier and a name, which is all the pages need here to find club1's
// records.
pages::ClubValue club() {
  models::Club c;
  c.id = kClub;
  c.name = QStringLiteral("Dojang Velmaron");
  return pages::ClubValue(c);
}

// A member with nothing but an identifier, for the pure functions that match entries by studentId.
models::Student member(const QString& id) {
  models::Student s;
  s.id = id;
  return s;
}

// An entry with no identifier, club or season, for the functions that read only member, type,
// reference, amount and date; the default date falls in March 2026, the month the case table asks
// about.
FinancialTransaction entry(const QString& studentId, Type type, const QString& reference, std::int64_t amount,
                           const models::LocalDateTime& when = at(2026, 3, 10)) {
  FinancialTransaction t;
  t.studentId = studentId;
  t.type = type;
  t.reference = reference;
  t.amount = amount;
  t.transactionDate = when;
  return t;
}

// Starts from the initial settings for kClub and changes only the monthly fee, which is the fee
// every case's figures expect.
models::FinancialSettings fees(std::int64_t monthly) {
  models::FinancialSettings s = models::FinancialSettings::initial(kClub);
  s.trainingMonthlyAmount = monthly;
  return s;
}

// Returns members m0 … m(count−1); a count of 3 gives m0, m1 and m2, and 0 gives an empty list.
std::vector<models::Student> members(int count) {
  std::vector<models::Student> out;
  for (int i = 0; i < count; ++i) out.push_back(member(QStringLiteral("m%1").arg(i)));
  return out;
}

// Each expected DuesFigures reads in order as members, paid, unpaid, fee, expected and collected.
// For example, ten members at 5000 expect 50000, and three March entries give 3 paid, 7 unpaid and
// 3 × 5000 = 15000 collected.
TEST(DuesFigures, PaidByTheEntriesReference) {
  struct Case {
    const char* what;
    std::vector<models::Student> students;
    std::vector<FinancialTransaction> entries;
    std::optional<models::FinancialSettings> settings;
    DuesFigures expected;
  };
  // A month is paid by the entry's reference, not by its date. Only training entries count. A part
  // payment of 1500 still marks the month paid. Two entries from one member count as one payer,
  // while collected adds 2000 + 3000. With no settings the fee is 0.
  const Case cases[] = {
      {"three of ten paid March",
       members(10),
       {entry("m0", Type::training, "Mars 2026", 5000), entry("m1", Type::training, "Mars 2026", 5000),
        entry("m2", Type::training, "Mars 2026", 5000)},
       fees(5000),
       {10, 3, 7, 5000, 50000, 15000}},
      {"a March fee recorded in May counts for March",
       members(2),
       {entry("m0", Type::training, "Mars 2026", 5000, at(2026, 5, 2))},
       fees(5000),
       {2, 1, 1, 5000, 10000, 5000}},
      {"a February fee recorded in March does not",
       members(2),
       {entry("m0", Type::training, "Février 2026", 5000, at(2026, 3, 3))},
       fees(5000),
       {2, 0, 2, 5000, 10000, 0}},
      {"two entries of one month count once, both amounts collected",
       members(3),
       {entry("m0", Type::training, "Mars 2026", 2000), entry("m0", Type::training, "Mars 2026", 3000)},
       fees(5000),
       {3, 1, 2, 5000, 15000, 5000}},
      {"a registration referenced like a month pays no fee",
       members(2),
       {entry("m0", Type::registration, "Mars 2026", 40000)},
       fees(5000),
       {2, 0, 2, 5000, 10000, 0}},
      {"March of another year",
       members(2),
       {entry("m0", Type::training, "Mars 2027", 5000)},
       fees(5000),
       {2, 0, 2, 5000, 10000, 0}},
      {"a part payment pays the month",
       members(1),
       {entry("m0", Type::training, "Mars 2026", 1500)},
       fees(5000),
       {1, 1, 0, 5000, 5000, 1500}},
      {"a fee of 0",
       members(2),
       {entry("m0", Type::training, "Mars 2026", 0)},
       fees(0),
       {2, 1, 1, 0, 0, 0}},
      {"no settings", members(2), {}, std::nullopt, {2, 0, 2, 0, 0, 0}},
      {"no member", {}, {}, fees(5000), {0, 0, 0, 5000, 0, 0}},
  };
  // Every case asks about March 2026, that is, month 3 of year 2026.
  for (const Case& c : cases) {
    EXPECT_EQ(pages::cotisations::duesFigures(c.students, c.entries, c.settings, 3, 2026), c.expected) << c.what;
  }
  // paidMembers gives each payer once per month: m0's two March entries give one element, and m1
  // appears only for month 4.
  const std::vector<FinancialTransaction> twice{entry("m0", Type::training, "Mars 2026", 2000),
                                                entry("m0", Type::training, "Mars 2026", 3000),
                                                entry("m1", Type::training, "Avril 2026", 5000)};
  EXPECT_EQ(pages::cotisations::paidMembers(twice, 3, 2026), QSet<QString>{QStringLiteral("m0")});
  EXPECT_EQ(pages::cotisations::paidMembers(twice, 4, 2026), QSet<QString>{QStringLiteral("m1")});
}

TEST(FinanceCards, GridAndLabels) {
  struct Width {
    double available;
    int columns;
    double card;
  };
  // The widths fit a 12-unit gap between columns: 1000 gives (1000 − 3 × 12) / 4 = 241, 899 gives
  // (899 − 12) / 2 = 443.5, and 599 is one card across the whole width.
  for (const Width& w : {Width{1000, 4, 241}, Width{900, 4, 216}, Width{899, 2, 443.5}, Width{600, 2, 294},
                         Width{599, 1, 599}}) {
    // The column count comes from the dues page's state and the width from the finance page's, so
    // both pages are checked against one grid.
    EXPECT_EQ(CotisationsPageState::cardColumns(w.available), w.columns) << w.available;
    EXPECT_DOUBLE_EQ(FinancePageState::cardWidth(w.available), w.card) << w.available;
  }
  EXPECT_EQ(pages::finance::typeLabel(Type::training), QStringLiteral("Entraînement"));
  EXPECT_EQ(pages::finance::typeLabel(Type::reinsurance), QStringLiteral("Réassurance"));
  // Debt types have their own labels, separate from the transaction types' labels.
  EXPECT_EQ(pages::finance::debtLabel(models::FinancialDebtType::registration), QStringLiteral("Inscription"));
}

// Gathers the text under `key` from each map in the list. A map without that key gives an empty
// string, so every row keeps its place.
QStringList values(const QVariantList& list, const char* key) {
  QStringList out;
  for (const QVariant& v : list) out << v.toMap().value(QString::fromLatin1(key)).toString();
  return out;
}

// The cards come in this order: collected, outstanding, count and season. The tiles come in this
// order: insurance, training, registration, grade and belt. Each amount is the bare number
// followed by " FCFA", with no thousands grouping.
TEST(FinanceCards, DashboardFigures) {
  models::FinancialDashboard d;
  d.season = kSeason;
  d.totalCollected = 123000;
  d.insuranceTotal = 12000;
  d.trainingTotal = 10000;
  d.registrationTotal = 41000;
  d.gradeTotal = 5000;
  d.beltTotal = 3000;
  d.outstandingTotal = 55000;
  d.transactionCount = 7;
  EXPECT_EQ(values(pages::finance::metricCards(d), "value"),
            (QStringList{"123000 FCFA", "55000 FCFA", "7", "2026-2027"}));
  EXPECT_EQ(values(pages::finance::metricCards(d), "label"),
            (QStringList{"Total encaissé", "Impayés", "Paiements", "Saison"}));
  EXPECT_EQ(values(pages::finance::revenueTiles(d), "amount"),
            (QStringList{"12000 FCFA", "10000 FCFA", "41000 FCFA", "5000 FCFA", "3000 FCFA"}));
  // Debts that could not be summed are not a zero.
  d.outstandingTotal.reset();
  // Index 1 is the outstanding card, as the labels above show.
  EXPECT_EQ(values(pages::finance::metricCards(d), "value")[1], QStringLiteral("indisponible"));
}

// A row is titled with the first and last name when its studentId matches a listed member, and
// with the bare identifier otherwise ("gone"). The subtitle is the type label, " • ", the
// reference, a line break, then the date as dd/MM/yyyy.
TEST(FinanceCards, HistoryAndDebtsSheet) {
  models::Student awa = member("s1");
  awa.firstName = QStringLiteral("Awa");
  awa.lastName = QStringLiteral("Diop");
  const QVariantList rows = pages::finance::historyRows(
      {entry("s1", Type::training, "Mars 2026", 5000, at(2026, 3, 4)),
       entry("gone", Type::dobok, "140 cm", 12000, at(2026, 2, 1))},
      {awa});
  EXPECT_EQ(values(rows, "title"), (QStringList{"Awa Diop", "gone"}));
  EXPECT_EQ(values(rows, "subtitle"),
            (QStringList{"Entraînement • Mars 2026\n04/03/2026", "Tenue / Dobok • 140 cm\n01/02/2026"}));
  EXPECT_EQ(values(rows, "amount"), (QStringList{"5000 FCFA", "12000 FCFA"}));

  // An empty debt list gives the no-debt message. A non-empty one gives an empty message and one
  // row per debt, with the period shown exactly as given ("2026-3").
  const QVariantMap none = pages::finance::debtsSheet({});
  EXPECT_EQ(none.value("message").toString(), QStringLiteral("Aucun impayé pour cet élève."));
  const QVariantMap some =
      pages::finance::debtsSheet({{models::FinancialDebtType::training, QStringLiteral("2026-3"), 5000}});
  // Only debts are passed here, so the title has nothing after its dash.
  EXPECT_EQ(some.value("title").toString(), QStringLiteral("Impayés — "));
  EXPECT_EQ(some.value("message").toString(), QString());
  EXPECT_EQ(values(some.value("rows").toList(), "period"), QStringList{"2026-3"});
  // A failed sheet is flagged "failed", and its message is the fixed prefix followed by the reason
  // it was given.
  const QVariantMap failed = pages::finance::failedDebtsSheet(QStringLiteral("panne"));
  EXPECT_TRUE(failed.value("failed").toBool());
  EXPECT_EQ(failed.value("message").toString(), QStringLiteral("Impossible de charger les impayés : panne"));
}

TEST(FinanceTariffs, AmountChecks) {
  struct Case {
    const char* typed;
    std::optional<std::int64_t> amount;
  };
  // Plain whole numbers are accepted, including 0, and spaces around them are trimmed, even the
  // trailing no-break space. Text that is empty, has a minus sign, a decimal point, a space
  // between digits or letters is refused. So is a 20-digit number, which is beyond std::int64_t's
  // largest value of about 9.22 × 10^18.
  const Case cases[] = {{"0", 0},          {"5000", 5000},    {"41000", 41000}, {"  5000\u00A0", 5000},
                        {"", std::nullopt}, {"-5", std::nullopt}, {"12.5", std::nullopt}, {"1 000", std::nullopt},
                        {"abc", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(FinanceTariffsState::amountOf(QString::fromUtf8(c.typed)), c.amount) << c.typed;
}

// A page fixture with helpers that write records the services cannot read, so that each page's
// failure path can be driven.
class FinanceDuesState : public uitest::PageTest {
 protected:
  // A text under an amount key fails every read of that record.
  void breakEntry(const QString& id) {
    // Writes straight to the document path, bypassing the services, so the text amount is stored
    // as it is. As the tests below show, one such record fails the whole journal read until the
    // document at this path is removed.
    writeDocument(QStringLiteral("clubs/club1/financial_transactions/") + id,
                  {{"clubId", "club1"}, {"studentId", "x"}, {"season", kSeason}, {"type", "training"},
                   {"amount", "beaucoup"}});
  }
  // Puts text under assuranceAnnualAmount in the "general" settings document. The tests then
  // expect the fee form, the debts and the outstanding total to fail.
  void breakSettings() {
    writeDocument(QStringLiteral("clubs/club1/financial_settings/general"),
                  {{"clubId", "club1"}, {"assuranceAnnualAmount", "cher"}});
  }
  // The fee settings as seen through the signed-in session, used to check what the tariff form
  // stored.
  services::FinancialSettingsService feeSettings() { return session()->financialSettings(); }
};

TEST_F(FinanceDuesState, LoadsTheMonthOfTheSeason) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  const QString ibou = addMember(firestore(), "Ibou", "Fall");
  addMember(firestore(), "Old", "Gone", false);
  addEntry(firestore(), "t1", awa, Type::training, "Mars 2026", 5000, at(2026, 4, 2), kSeason);
  addEntry(firestore(), "t2", ibou, Type::training, "Avril 2026", 5000, at(2026, 4, 2), kSeason);
  addEntry(firestore(), "t3", ibou, Type::training, "Mars 2026", 5000, at(2026, 3, 2), QStringLiteral("2025-2026"));

  // Only the two active members count, so 2 × 5000 = 10000 is expected. For March only Awa's t1
  // pays. Ibou's t3 also says "Mars 2026", but it carries season 2025-2026, which this page does
  // not read here.
  CotisationsPageState page;
  page.setSession(session());
  page.setClub(club());
  // The spaces around the season are trimmed, so entries stamped "2026-2027" are still found.
  page.setSeasonText(QStringLiteral(" 2026-2027 "));
  page.setPeriod(3, 2026);
  // loadData returns a future that the test waits on directly; load() below is instead polled
  // through loading().
  testsupport::wait(page.loadData());
  ASSERT_TRUE(page.showContent()) << page.errorText().toStdString();
  EXPECT_EQ(page.figures(), (DuesFigures{2, 1, 1, 5000, 10000, 5000}));
  EXPECT_EQ(page.expectedTotalText(), QStringLiteral("10000 FCFA"));
  EXPECT_EQ(page.headingText(), QStringLiteral("Cotisations de Mars 2026"));
  // The rows list the active members only, in the order they were created.
  EXPECT_EQ(values(page.rows(), "subtitle"),
            (QStringList{"VMR-0001 • Cotisation payée", "VMR-0002 • Cotisation non payée"}));
  EXPECT_EQ(values(page.rows(), "amount"), (QStringList{"5000 FCFA", "5000 FCFA"}));

  // Another month comes from what was loaded.
  page.setMonthIndex(3);
  EXPECT_EQ(page.figures(), (DuesFigures{2, 1, 1, 5000, 10000, 5000}));
  EXPECT_EQ(values(page.rows(), "subtitle")[1], QStringLiteral("VMR-0002 • Cotisation payée"));

  // An empty season finds no entry.
  page.setSeasonText(QString());
  testsupport::wait(page.loadData());
  EXPECT_EQ(page.figures().paid, 0);
}

TEST(DuesFigures, TheSeasonAfterAKey) {
  // Each year goes up by one (1999-2000 gives 2000-2001). Only a "year-year" form with an ASCII
  // hyphen is read: an en dash, a word, a leading sign or a missing side gives nullopt.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"2026-2027", QStringLiteral("2027-2028")}, {"1999-2000", QStringLiteral("2000-2001")},
      {"", std::nullopt},      {"2026", std::nullopt},        {"2026-", std::nullopt},
      {"-2027", std::nullopt}, {"2026–2027", std::nullopt},   {"saison-2027", std::nullopt},
      {"+2026-2027", std::nullopt}};
  for (const auto& [season, next] : cases)
    EXPECT_EQ(pages::cotisations::nextSeason(QString::fromUtf8(season)), next) << season;
}

// Records monthly fees through the payment page's own state, as an officer would, rather than
// through the services.
class FinanceDuesPayments : public FinanceDuesState {
 protected:
  // A monthly fee recorded on the payment page on `day`, for `month` of `year`.
  void recordMonthlyFee(const QString& studentId, const QDate& day, int month, int year) {
  pages::PaiementsPageState payments;
  // The session's clock always returns `day` at 10:00, so the payment page dates and stamps its
  // record as if it were made on that day.
  payments.setSession(localBackend().session(std::nullopt, [day] { return models::LocalDateTime(QDateTime(day, QTime(10, 0))); }));
  payments.setClub(club());
  payments.load();
  // load() is not awaited; waitUntil polls until loading() turns false.
  ASSERT_TRUE(waitUntil([&] { return !payments.loading(); })) << "the payment page's load";
  // The member's index in the page's list; it stays −1 when the identifier is absent, and the
  // assertion below then stops the helper.
  int member = -1;
  for (std::size_t i = 0; i < payments.students().size(); ++i)
    if (payments.students()[i].id == studentId) member = static_cast<int>(i);
  ASSERT_GE(member, 0);
  payments.selectStudent(member);
  // The type is picked by its index in paymentTypes(), the month by a 0-based index (December is
  // 11), and the year by its position in yearItems().
  payments.selectPaymentType(static_cast<int>(pages::paiements::paymentTypes().indexOf("training")));
  payments.selectMonth(month - 1);
  payments.selectYear(static_cast<int>(payments.yearItems().indexOf(QString::number(year))));
  payments.savePayment();
  // A pending receipt shows the save has finished; the helper then calls receiptLater on it.
  ASSERT_TRUE(waitUntil([&] { return payments.pendingReceipt().has_value(); })) << "the payment's receipt";
  payments.receiptLater();
}
};

TEST_F(FinanceDuesPayments, AMonthsPayersFromTheSeasonTypedAndTheNextOne) {
  createOfficer(QStringLiteral("tresorier@club.sn"), QStringLiteral("tresorier"));
  signIn(QStringLiteral("tresorier@club.sn"));
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  const QString ibou = addMember(firestore(), "Ibou", "Fall");
  const QString coumba = addMember(firestore(), "Coumba", "Sarr");
  // December's fees: one paid in December (season 2026-2027), one in January (stamped
  // 2027-2028), one two seasons on (2028-2029), which the page does not read.
  recordMonthlyFee(awa, QDate(2026, 12, 3), 12, 2026);
  recordMonthlyFee(ibou, QDate(2027, 1, 8), 12, 2026);
  recordMonthlyFee(coumba, QDate(2028, 1, 8), 12, 2026);

  CotisationsPageState page;
  page.setSession(session());
  page.setClub(club());
  page.setSeasonText(kSeason);
  page.setPeriod(12, 2026);
  testsupport::wait(page.loadData());
  ASSERT_TRUE(page.showContent()) << page.errorText().toStdString();
  // Reading 2026-2027 and the season after it takes in Awa's December record (2026-2027) and
  // Ibou's January one (2027-2028), but not Coumba's (2028-2029). That gives 2 paid of 3, with 2 ×
  // 5000 = 10000 collected of 3 × 5000 = 15000.
  EXPECT_EQ(page.figures(), (DuesFigures{3, 2, 1, 5000, 15000, 10000}));
  EXPECT_EQ(page.collectedTotalText(), QStringLiteral("10000 FCFA"));
  EXPECT_EQ(values(page.rows(), "subtitle"),
            (QStringList{"VMR-0001 • Cotisation payée", "VMR-0002 • Cotisation payée",
                         "VMR-0003 • Cotisation non payée"}));

  // Typed one season on, the January payment still counts and the December one does not.
  page.setSeasonText(QStringLiteral("2027-2028"));
  testsupport::wait(page.loadData());
  EXPECT_EQ(page.figures(), (DuesFigures{3, 2, 1, 5000, 15000, 10000}));
  // The counts stay 2 of 3, but the payers change: typed 2027-2028, the page reads Ibou's and
  // Coumba's records, and Awa's 2026-2027 record is left out.
  EXPECT_EQ(values(page.rows(), "subtitle"),
            (QStringList{"VMR-0001 • Cotisation non payée", "VMR-0002 • Cotisation payée",
                         "VMR-0003 • Cotisation payée"}));
}

TEST_F(FinanceDuesState, FailedLoadShowsItsErrorUntilARetryWorks) {
  addMember(firestore(), "Awa", "Diop");
  breakEntry("bad");
  CotisationsPageState page;
  page.setSession(session());
  page.setClub(club());
  page.setSeasonText(kSeason);
  testsupport::wait(page.loadData());
  // A failed load still ends with loading false, so the page shows its error instead of waiting
  // forever.
  EXPECT_FALSE(page.loading());
  EXPECT_FALSE(page.showContent());
  EXPECT_FALSE(page.errorText().isEmpty());

  // Removing the unreadable entry lets the next load succeed.
  testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/bad")).remove());
  page.load();
  // load() sets loading before it returns, which is why loading() is true straight away and the
  // test then polls until it ends.
  EXPECT_TRUE(page.loading());
  ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
  EXPECT_TRUE(page.showContent());
  EXPECT_EQ(page.errorText(), QString());
  // Only Awa exists, so the member count reads "1".
  EXPECT_EQ(page.memberCountText(), QStringLiteral("1"));
}

TEST_F(FinanceDuesState, FinancePageReadsItsFourParts) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  const QString awa = addMember(firestore(), "Awa", "Diop");
  const QString ibou = addMember(firestore(), "Ibou", "Fall");
  addEntry(firestore(), "t1", awa, Type::training, "Janvier 2026", 5000, at(2026, 1, 5), kSeason);
  addEntry(firestore(), "t2", awa, Type::registration, kSeason, 40000, at(2026, 2, 5), kSeason);
  addEntry(firestore(), "t3", QStringLiteral("gone"), Type::licenseInsurance, kSeason, 12000, at(2026, 3, 5), kSeason);
  addEntry(firestore(), "t4", ibou, Type::training, "Mars 2025", 5000, at(2025, 3, 5), QStringLiteral("2025-2026"));

  FinancePageState page;
  page.setSession(session());
  page.setClub(club());
  page.setSeasonText(kSeason);
  testsupport::wait(page.loadAll());
  ASSERT_TRUE(page.dashboard());
  EXPECT_FALSE(page.loading());
  EXPECT_EQ(page.dashboardError(), QString());
  // Two adults, each owing the 41000 registration asked of their age.
  EXPECT_EQ(values(page.metricCardList(), "value"),
            (QStringList{"57000 FCFA", QStringLiteral("%1 FCFA").arg(2 * (15000 + 41000 + 12 * 5000)), "3",
                         "2026-2027"}));
  // Newest first, a member no longer listed by its identifier.
  EXPECT_EQ(values(page.historyRows(), "title"), (QStringList{"gone", "Awa Diop", "Awa Diop"}));
  // The member rows are in creation order, whatever the history holds.
  EXPECT_EQ(values(page.memberRows(), "title"), (QStringList{"Awa Diop", "Ibou Fall"}));
  // The history lines are a heading, the three entries, then a heading and the two members.
  EXPECT_EQ(values(page.historyLines(), "kind"),
            (QStringList{"heading", "entry", "entry", "entry", "heading", "member", "member"}));

  QVariantMap sheet;
  // debtsLoaded carries the sheet, so the connection is made before loadDebts to catch its
  // emission.
  QObject::connect(&page, &FinancePageState::debtsLoaded, [&](const QVariantMap& s) { sheet = s; });
  testsupport::wait(page.loadDebts(ibou));
  // Ibou owes 14 amounts: the season's insurance and registration, then twelve monthly fees, the
  // first with period "2026-1".
  EXPECT_EQ(page.debts().size(), 14u);
  const QStringList periods = values(sheet.value("rows").toList(), "period");
  EXPECT_EQ(periods.size(), 14);
  EXPECT_EQ(periods.mid(0, 3), (QStringList{"2026-2027", "2026-2027", "2026-1"}));
  EXPECT_EQ(values(sheet.value("rows").toList(), "label").mid(0, 3),
            (QStringList{"Assurance", "Inscription", "Entraînement"}));

  // With no fee and the registration asked of her age paid, nothing is owed.
  financeui::setFees(firestore(), 0, 0, 0);
  // The registration is paid through its own service at 41000, the amount asked of Awa's age
  // rather than the registration fee set above.
  testsupport::wait(services::RegistrationPaymentService(firestore())
                        .recordPayment({.clubId = kClub, .studentId = awa, .season = kSeason}, 41000, at(2026, 2, 5),
                                       QStringLiteral("U1")));
  testsupport::wait(page.loadDebts(awa));
  EXPECT_EQ(sheet.value("message").toString(), QStringLiteral("Aucun impayé pour cet élève."));

  // An empty season: the dashboard stays, the history reads the entries without season.
  page.setSeasonText(QStringLiteral("  "));
  testsupport::wait(page.loadAll());
  ASSERT_TRUE(page.dashboard());
  EXPECT_EQ(page.dashboard()->season, kSeason);
  EXPECT_TRUE(page.historyRows().isEmpty());
  EXPECT_EQ(page.historyError(), QString());
  // Index 0 is the history heading; where entries would be, the empty-history message follows.
  EXPECT_EQ(values(page.historyLines(), "title")[1], QStringLiteral("Aucun paiement enregistré pour cette saison."));
}

TEST_F(FinanceDuesState, FailedReadsShowAsFailures) {
  const QString awa = addMember(firestore(), "Awa", "Diop");
  {
    // The journal cannot be read: no dashboard and no history, each said so.
    breakEntry("bad");
    FinancePageState page;
    page.setSession(session());
    page.setClub(club());
    page.setSeasonText(kSeason);
    testsupport::wait(page.loadAll());
    EXPECT_FALSE(page.dashboard());
    EXPECT_TRUE(page.metricCardList().isEmpty());
    EXPECT_TRUE(page.dashboardError().startsWith(QStringLiteral("Impossible de charger le tableau de bord : ")));
    EXPECT_TRUE(page.historyError().startsWith(QStringLiteral("Impossible de charger l’historique : ")));
    EXPECT_TRUE(page.historyRows().isEmpty());
    // The members still read, so their part of the history stands while the journal part shows an
    // error line.
    EXPECT_EQ(page.memberRows().size(), 1);
    EXPECT_EQ(values(page.historyLines(), "kind"), (QStringList{"heading", "error", "heading", "member"}));
    // The bad entry is removed so the next block's journal reads again.
    testsupport::wait(firestore().doc(QStringLiteral("clubs/club1/financial_transactions/bad")).remove());
  }
  {
    // The fees cannot be read: the debts fail, and so does the outstanding total.
    breakSettings();
    FinancePageState page;
    page.setSession(session());
    page.setClub(club());
    page.setSeasonText(kSeason);
    testsupport::wait(page.loadAll());
    ASSERT_TRUE(page.dashboard());
    // The dashboard itself loads. Only its outstanding card, which needs the fees, reads
    // "indisponible".
    EXPECT_EQ(values(page.metricCardList(), "value")[1], QStringLiteral("indisponible"));
    QVariantMap sheet;
    QObject::connect(&page, &FinancePageState::debtsLoaded, [&](const QVariantMap& s) { sheet = s; });
    testsupport::wait(page.loadDebts(awa));
    EXPECT_TRUE(sheet.value("failed").toBool());
    // A failed sheet must not claim that nothing is owed.
    EXPECT_NE(sheet.value("message").toString(), QStringLiteral("Aucun impayé pour cet élève."));
    EXPECT_TRUE(sheet.value("rows").toList().isEmpty());
  }
  {
    // The members cannot be read.
    writeDocument(QStringLiteral("clubs/club1/students/bad"), {{"lastName", "Zz"}, {"firstName", 12}});
    FinancePageState page;
    page.setSession(session());
    page.setClub(club());
    page.setSeasonText(kSeason);
    testsupport::wait(page.loadAll());
    EXPECT_TRUE(page.membersError().startsWith(QStringLiteral("Impossible de charger les élèves : ")));
    EXPECT_TRUE(page.memberRows().isEmpty());
    // The members' error takes the place of the member lines at the end of the history.
    EXPECT_EQ(values(page.historyLines(), "kind").last(), QStringLiteral("error"));
  }
}

TEST_F(FinanceDuesState, TariffsLoadAndSave) {
  financeui::setFees(firestore(), 15000, 5000, 40000);
  FinancePageState page;
  page.setSession(session());
  page.setClub(club());
  page.setSeasonText(kSeason);
  testsupport::wait(page.loadAll());
  FinanceTariffsState tariffs;
  tariffs.setSession(session());
  tariffs.setClub(club());
  // Linking the form to the page lets a save refresh the page's dashboard without another loadAll.
  tariffs.setPage(&page);
  testsupport::wait(tariffs.loadFields());
  EXPECT_FALSE(tariffs.loading());
  EXPECT_EQ(tariffs.assuranceText(), QStringLiteral("15000"));
  EXPECT_EQ(tariffs.trainingText(), QStringLiteral("5000"));
  EXPECT_EQ(tariffs.registrationText(), QStringLiteral("40000"));

  // Refused amounts write nothing.
  for (const char* typed : {"", "-5", "12.5"}) {
    // The messages are cleared so each pass checks only the message of its own save.
    messages.clear();
    tariffs.setFields(QStringLiteral("0"), QString::fromLatin1(typed), QStringLiteral("41000"));
    testsupport::wait(tariffs.saveFees());
    EXPECT_EQ(messages, QStringList{"Veuillez saisir des montants valides."}) << typed;
  }
  // After the three refused saves the stored monthly fee is still 5000.
  EXPECT_EQ(testsupport::wait(feeSettings().getOrCreateSettings(kClub)).trainingMonthlyAmount, 5000);

  // A member who owes: the dashboard follows the saved fees.
  addMember(firestore(), "Awa", "Diop");
  messages.clear();
  // The spaces around " 6000 " are trimmed before the amount is stored.
  tariffs.setFields(QStringLiteral("0"), QStringLiteral(" 6000 "), QStringLiteral("41000"));
  testsupport::wait(tariffs.saveFees());
  EXPECT_EQ(messages, QStringList{"Tarifs financiers enregistrés."});
  EXPECT_FALSE(tariffs.saving());
  const models::FinancialSettings saved = testsupport::wait(feeSettings().getOrCreateSettings(kClub));
  EXPECT_EQ(saved.assuranceAnnualAmount, 0);
  EXPECT_EQ(saved.trainingMonthlyAmount, 6000);
  EXPECT_EQ(saved.registrationAmount, 41000);
  ASSERT_TRUE(page.dashboard());
  // With insurance at 0, the one adult member owes the 41000 registration plus 12 × 6000 = 72000,
  // which is 113000 in total.
  EXPECT_EQ(page.dashboard()->outstandingTotal, 41000 + 12 * 6000);
}

TEST_F(FinanceDuesState, TariffsThatCannotBeReadOrSaved) {
  breakSettings();
  FinanceTariffsState tariffs;
  tariffs.setSession(session());
  tariffs.setClub(club());
  testsupport::wait(tariffs.loadFields());
  EXPECT_FALSE(tariffs.loading());
  // An unreadable settings document leaves the fields empty rather than filled with values.
  EXPECT_EQ(tariffs.assuranceText(), QString());

  tariffs.setFields(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
  testsupport::wait(tariffs.saveFees());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible d’enregistrer les tarifs : "))) << messages[0].toStdString();
  EXPECT_FALSE(tariffs.saving());
  // A failed save keeps what was typed in the form.
  EXPECT_EQ(tariffs.trainingText(), QStringLiteral("2"));
}

}  // namespace
