// The shell's rail per role and the home pages' figures, without a window.
#include <gtest/gtest.h>

#include "models/club_statistics.h"
#include "page_fixture.h"
#include "pages/dashboards/club_dashboard_state.h"
#include "pages/dashboards/dashboard_figures.h"
#include "pages/dashboards/treasurer_dashboard_state.h"
#include "pages/shell/app_shell_page_state.h"

namespace {

using models::UserRole;
using pages::AppShellPageState;

// Collects the labels of itemsFor(role) in rail order.
QStringList labels(UserRole role) {
  QStringList out;
  for (const pages::SidebarItem& item : AppShellPageState::itemsFor(role)) out << item.label;
  return out;
}

// itemsFor lists only navigation entries. itemList adds a final sign-out entry, so the secretary's
// five entries become six items, the last being "Déconnexion" with the "logout" icon.
TEST(ShellRail, EntriesOfEachRoleInOrder) {
  EXPECT_EQ(labels(UserRole::president),
            (QStringList{"Accueil", "Gestion de l'équipe", "Élèves", "Présences", "Grades", "Finances", "Cotisations",
                         "Paiements", "Fiche financière élève", "Opérations financières", "Statistiques financières",
                         "Statistiques", "Sauvegarde", "Paramètres"}));
  EXPECT_EQ(labels(UserRole::secretaire), (QStringList{"Accueil", "Élèves", "Présences", "Grades", "Statistiques"}));
  EXPECT_EQ(labels(UserRole::tresorier),
            (QStringList{"Accueil", "Finances", "Cotisations", "Paiements", "Fiche financière élève",
                         "Opérations financières", "Statistiques financières", "Statistiques"}));
  EXPECT_EQ(AppShellPageState::roleLabelFor(UserRole::president), QStringLiteral("Président"));
  EXPECT_EQ(AppShellPageState::roleLabelFor(UserRole::secretaire), QStringLiteral("Secrétaire"));
  EXPECT_EQ(AppShellPageState::roleLabelFor(UserRole::tresorier), QStringLiteral("Trésorier"));

  AppShellPageState shell;
  // The role index is the UserRole value as an int.
  shell.setRoleIndex(static_cast<int>(UserRole::secretaire));
  const QVariantList items = shell.itemList();
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items.last().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Déconnexion"));
  EXPECT_EQ(items.last().toMap().value(QStringLiteral("icon")).toString(), QStringLiteral("logout"));
}

// For every role the first entry opens that role's home page. A route that no entry of the role
// opens, such as Login, falls back to the home page, and the page properties carry the shell's
// club.
TEST(ShellRail, PagesByRoute) {
  AppShellPageState shell;
  models::Club club;
  club.id = QStringLiteral("c1");
  club.name = QStringLiteral("Dojang");
  shell.setClub(pages::ClubValue(club));
  const std::pair<UserRole, QString> homes[] = {{UserRole::president, QStringLiteral("PresidentDashboardPage")},
                                                {UserRole::secretaire, QStringLiteral("SecretaryDashboardPage")},
                                                {UserRole::tresorier, QStringLiteral("TreasurerDashboardPage")}};
  for (const auto& [role, home] : homes) {
    shell.setRoleIndex(static_cast<int>(role));
    // items().front() is the home entry of the current role.
    EXPECT_EQ(shell.pageFor(shell.items().front().route).page(), home);
    // A route that no entry opens is the home page.
    EXPECT_EQ(shell.pageFor(pages::Route::Login).page(), home);
    EXPECT_EQ(shell.pageFor(shell.items().front().route).properties().value(QStringLiteral("club"))
                  .value<pages::ClubValue>().id(),
              QStringLiteral("c1"));
  }
  // The payment entry opens the real payment page.
  const pages::PageRoute payments = shell.pageFor(pages::Route::Paiements);
  EXPECT_EQ(payments.page(), QStringLiteral("PaiementsPage"));
}

// Each rail entry's route and the page it opens, whatever the entry's label says.
TEST(ShellRail, EachEntryOpensThePageOfItsRoute) {
  using pages::Route;
  // A row pairs a route with the page name and the exact set of property keys that the shell
  // passes to it.
  struct Row {
    Route route;
    const char* page;
    QStringList properties;
  };
  const QStringList club{QStringLiteral("club")};
  const QStringList clubRole{QStringLiteral("club"), QStringLiteral("role")};
  const std::vector<Row> president{
      {Route::PresidentDashboard, "PresidentDashboardPage", club},
      {Route::TeamManagement, "TeamManagementPage", club},
      {Route::Students, "StudentsPage", clubRole},
      {Route::Attendance, "AttendancePage", club},
      {Route::Grades, "GradesPage", club},
      {Route::Finance, "FinancePage", {QStringLiteral("club"), QStringLiteral("initialTab")}},
      {Route::Cotisations, "CotisationsPage", club},
      {Route::Paiements, "PaiementsPage", club},
      {Route::FinancialStudentSheet, "FinancialStudentSheetPage", club},
      {Route::FinancialOperations, "FinancialOperationsPage", clubRole},
      {Route::FinancialStatistics, "FinancialStatisticsPage", club},
      {Route::Statistics, "StatisticsPage", club},
      {Route::Backup, "BackupPage", club},
      {Route::Settings, "SettingsPage", club},
  };
  // Builds a role's expected rows by picking positions from the president's table and swapping the
  // first row for the role's own home. For example, the secretary's {0,2,3,4,11} gives home,
  // Students, Attendance, Grades, Statistics, matching its label list above.
  auto rows = [&](Route home, std::initializer_list<int> positions) {
    std::vector<Row> out;
    for (int p : positions) out.push_back(president[static_cast<std::size_t>(p)]);
    out.front().route = home;
    // Only the two non-president homes reach this lambda, so a two-way choice is enough.
    out.front().page = home == Route::SecretaryDashboard ? "SecretaryDashboardPage" : "TreasurerDashboardPage";
    return out;
  };
  const std::pair<UserRole, std::vector<Row>> roles[] = {
      {UserRole::president, president},
      {UserRole::secretaire, rows(Route::SecretaryDashboard, {0, 2, 3, 4, 11})},
      {UserRole::tresorier, rows(Route::TreasurerDashboard, {0, 5, 6, 7, 8, 9, 10, 11})},
  };
  for (const auto& [role, expected] : roles) {
    SCOPED_TRACE(static_cast<int>(role));
    AppShellPageState shell;
    shell.setRoleIndex(static_cast<int>(role));
    const std::vector<pages::SidebarItem>& items = shell.items();
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(items[i].label.toStdString());
      EXPECT_EQ(items[i].route, expected[i].route);
      const pages::PageRoute page = shell.pageFor(items[i].route);
      EXPECT_EQ(page.page(), QString::fromLatin1(expected[i].page));
      EXPECT_EQ(page.url(), pages::urlOf(expected[i].route));
      // Property keys are sorted on both sides, so only the set of keys is compared, not the
      // order.
      QStringList keys = page.properties().keys();
      QStringList wanted = expected[i].properties;
      keys.sort();
      wanted.sort();
      EXPECT_EQ(keys, wanted);
      // The selection shows the same page as the entry's route.
      shell.select(static_cast<int>(i));
      EXPECT_EQ(shell.currentPage().page(), QString::fromLatin1(expected[i].page));
    }
  }
}

// routeTable must list every route in enum order starting at 0, with distinct page names, and each
// URL must end in "/<page>.qml". The values -1 and one past the last route are unknown, and a
// default PageRoute is null with an empty page name.
TEST(ShellRail, RouteTableNamesEachRouteOnce) {
  QSet<QString> pagesSeen;
  int index = 0;
  for (const pages::RouteView& view : pages::routeTable()) {
    EXPECT_EQ(static_cast<int>(view.route), index++);
    EXPECT_TRUE(pages::isKnown(view.route));
    const QString page = pages::pageName(view.route);
    EXPECT_FALSE(pagesSeen.contains(page)) << page.toStdString();
    pagesSeen.insert(page);
    EXPECT_TRUE(pages::urlOf(view.route).toString().endsWith(QStringLiteral("/") + page + QStringLiteral(".qml")));
  }
  EXPECT_FALSE(pages::isKnown(static_cast<pages::Route>(-1)));
  EXPECT_FALSE(pages::isKnown(static_cast<pages::Route>(index)));
  EXPECT_TRUE(pages::PageRoute().isNull());
  EXPECT_TRUE(pages::PageRoute().page().isEmpty());
}

class ShellTest : public uitest::PageTest {};

// For the treasurer, entry 3 is "Paiements". currentPageChanged fires only when the selection
// really changes: selecting 3 again adds nothing, while 1 and then 3 add two, for three changes in
// total.
TEST_F(ShellTest, SelectionAndItsPage) {
  AppShellPageState shell;
  shell.setSession(session());
  shell.setRoleIndex(static_cast<int>(UserRole::tresorier));
  int pageChanges = 0;
  QObject::connect(&shell, &AppShellPageState::currentPageChanged, [&] { ++pageChanges; });
  EXPECT_EQ(shell.currentLabel(), QStringLiteral("Accueil"));
  shell.select(3);
  EXPECT_EQ(shell.currentLabel(), QStringLiteral("Paiements"));
  EXPECT_EQ(pageChanges, 1);
  shell.select(3);  // the entry already shown keeps its page
  EXPECT_EQ(pageChanges, 1);
  shell.select(1);
  shell.select(3);
  EXPECT_EQ(pageChanges, 3);
}

// Index 13 is the president's last entry. The secretary has only five, so the shown selection
// falls to 0 at once, while the stored index keeps 13 until an asynchronous update sets it to 0.
TEST_F(ShellTest, StoredIndexBeyondTheEntriesShowsHomeThenBecomesZero) {
  AppShellPageState shell;
  shell.setSession(session());
  shell.setRoleIndex(static_cast<int>(UserRole::president));
  shell.select(13);
  shell.setRoleIndex(static_cast<int>(UserRole::secretaire));
  EXPECT_EQ(shell.selectedIndex(), 0);
  EXPECT_EQ(shell.currentLabel(), QStringLiteral("Accueil"));
  EXPECT_EQ(shell.storedIndex(), 13);
  ASSERT_TRUE(waitUntil([&] { return shell.storedIndex() == 0; }, "the stored entry of the new role"));
  EXPECT_EQ(shell.storedIndex(), 0);
}

// In the secretary's six-item list, index 5 is the sign-out entry. Selecting it signs out and
// replaces the stack with LoginPage, but the selection stays on entry 2.
TEST_F(ShellTest, LastEntrySignsOutToTheSignInPageAlone) {
  createOfficer(QStringLiteral("sec@club.sn"), QStringLiteral("secretaire"));
  signIn(QStringLiteral("sec@club.sn"));
  AppShellPageState shell;
  shell.setSession(session());
  shell.setRoleIndex(static_cast<int>(UserRole::secretaire));
  shell.select(2);
  shell.select(5);
  EXPECT_EQ(shell.selectedIndex(), 2);  // the selection does not move to the sign-out
  ASSERT_TRUE(waitUntil([&] { return !replacements.empty(); }));
  EXPECT_FALSE(signedInUid());
  EXPECT_EQ(pageOf(replacements.back().url), QStringLiteral("LoginPage"));
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("LoginPage")});
}

// ---- figures

TEST(DashboardFigures, Amounts) {
  // Amounts are grouped by threes from the right and followed by " F CFA"; 999 needs no separator,
  // and 100000000 gets two.
  const std::pair<std::int64_t, QString> cases[] = {
      {0, "0 F CFA"},       {999, "999 F CFA"},           {1000, "1 000 F CFA"},
      {12000, "12 000 F CFA"}, {1234567, "1 234 567 F CFA"}, {100000000, "100 000 000 F CFA"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(pages::dashboard::formatAmount(amount), text) << amount;
  // ClubDashboardState::formatAmount gives the same text as the shared dashboard helper.
  EXPECT_EQ(pages::ClubDashboardState::formatAmount(1000), QStringLiteral("1 000 F CFA"));
}

// The rate is a percentage with one decimal. Zero records gives "0.0" rather than a division by
// zero, and 2 of 3 is 66.666…, shown as "66.7".
TEST(DashboardFigures, PresenceRateRoundsHalfUp) {
  struct Case {
    std::int64_t present, records;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0.0"}, {2, 4, "50.0"}, {2, 3, "66.7"}, {1, 3, "33.3"}, {4, 4, "100.0"},
      // 1/16 = 6.25 % and 1/80 = 1.25 %: exact halves round up.
      {1, 16, "6.3"}, {1, 80, "1.3"}, {0, 5, "0.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pages::dashboard::presenceRate(c.present, c.records), QString::fromUtf8(c.text))
        << c.present << "/" << c.records;
}

// Statistics left at their defaults still give four president cards, worded with zeros. The third
// card's accent colour is pinned to fixed RGB values.
TEST(DashboardFigures, CardsOfTheTwoPages) {
  models::ClubStatistics empty;
  const auto president = pages::dashboard::presidentCards(empty);
  ASSERT_EQ(president.size(), 4u);
  EXPECT_EQ(president[0].text, QStringLiteral("0 actifs sur 0 inscrits"));
  EXPECT_EQ(president[1].text, QStringLiteral("Présence 0.0 % • 0 absences • 0 retards"));
  EXPECT_EQ(president[2].text, QStringLiteral("0 F CFA • 0 transactions"));
  EXPECT_EQ(president[3].text, QStringLiteral("0 grades • 0 niveaux de Kup • 0 Dan"));
  EXPECT_EQ(president[2].accent, QColor(0x2E, 0x7D, 0x32));

  models::ClubStatistics s;
  s.totalStudents = 5;
  s.activeStudents = 4;
  s.presentCount = 2;
  s.absentCount = 1;
  s.lateCount = 1;
  s.attendanceRecordCount = 4;
  s.totalRevenue = 17000;
  s.transactionCount = 2;
  s.danCount = 1;
  s.gradeDistribution = {{"Blanche", 3}, {"Noire", 2}};
  s.kupDistribution = {{"10e KUP", 3}, {"1er KUP", 1}, {"", 1}};
  s.registrationsByMonth = {{"2025-01", 2}, {"2025-03", 2}, {"2026-01", 1}};
  // Worked values: 2 present out of 4 records is 50.0 %; 17000 becomes "17 000". The card counts
  // the entries of each distribution, so the Kup entry with an empty name still adds to the 3
  // levels.
  const auto p = pages::dashboard::presidentCards(s);
  EXPECT_EQ(p[0].text, QStringLiteral("4 actifs sur 5 inscrits"));
  EXPECT_EQ(p[1].text, QStringLiteral("Présence 50.0 % • 1 absences • 1 retards"));
  EXPECT_EQ(p[2].text, QStringLiteral("17 000 F CFA • 2 transactions"));
  EXPECT_EQ(p[3].text, QStringLiteral("2 grades • 3 niveaux de Kup • 1 Dan"));

  // The secretary cards count the grade distribution's two entries and the three month keys, with
  // the months of two different years each counted on their own.
  const auto sec = pages::dashboard::secretaryCards(s);
  QStringList titles;
  for (const auto& card : sec) titles << card.title;
  EXPECT_EQ(titles, (QStringList{"Effectif", "Assiduité", "Grades", "Inscriptions"}));
  EXPECT_EQ(sec[2].text, QStringLiteral("2 niveaux de grade • 1 Dan"));
  EXPECT_EQ(sec[3].text, QStringLiteral("3 mois avec des inscriptions enregistrées"));
}

// Figure cards are available/2 − 8 from 900 up (1000 gives 492, 900 gives 442) and full width
// below. Module cards are (available − 32)/3 from 900 up, available/2 − 8 from 600 up to 899, and
// full width below 600.
TEST(DashboardFigures, CardWidths) {
  const std::pair<double, double> figures[] = {{1000, 492}, {900, 442}, {899, 899}, {400, 400}};
  for (const auto& [available, width] : figures)
    EXPECT_DOUBLE_EQ(pages::dashboard::figureCardWidth(available), width) << available;
  const std::pair<double, double> modules[] = {{1000, (1000 - 32) / 3.0}, {900, (900 - 32) / 3.0},
                                               {700, 342},                {600, 292},
                                               {599, 599}};
  for (const auto& [available, width] : modules)
    EXPECT_DOUBLE_EQ(pages::dashboard::moduleCardWidth(available), width) << available;
  // The grid's columns match the widths.
  const std::tuple<double, int, int> columns[] = {{1000, 2, 3}, {900, 2, 3}, {899, 1, 2}, {600, 1, 2}, {599, 1, 1}};
  // The column counts follow the same thresholds: figures use 2 columns from 900 and 1 below;
  // modules use 3 from 900, 2 from 600, and 1 below.
  for (const auto& [available, figures, moduleCount] : columns) {
    EXPECT_EQ(pages::ClubDashboardState::cardColumns(available), figures) << available;
    EXPECT_EQ(pages::TreasurerDashboardState::cardColumns(available), moduleCount) << available;
  }
}

class DashboardTest : public uitest::PageTest {};

// A club document holding only a name and the active flag still loads to Ready, with four cards
// whose first card shows zero students.
TEST_F(DashboardTest, NewClubShowsZeroFigures) {
  writeDocument(QStringLiteral("clubs/club1"), {{"name", "Dojang"}, {"active", true}});
  models::Club club;
  club.id = QStringLiteral("club1");
  club.name = QStringLiteral("Dojang");
  pages::ClubDashboardState page;
  page.setSession(session());
  page.setClub(pages::ClubValue(club));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return page.status() != pages::ClubDashboardState::Status::Loading; }));
  EXPECT_EQ(page.status(), pages::ClubDashboardState::Status::Ready);
  const QVariantList cards = page.cardList();
  ASSERT_EQ(cards.size(), 4);
  EXPECT_EQ(cards[0].toMap().value(QStringLiteral("text")).toString(), QStringLiteral("0 actifs sur 0 inscrits"));
}

TEST_F(DashboardTest, FailedReadShowsNoFigures) {
  // An identifier the store refuses makes the read fail.
  models::Club club;
  // The slash makes this id one that the store refuses.
  club.id = QStringLiteral("a/b");
  pages::ClubDashboardState page;
  page.setSession(session());
  page.setKind(pages::ClubDashboardState::Kind::Secretary);
  page.setClub(pages::ClubValue(club));
  page.load();
  ASSERT_TRUE(waitUntil([&] { return page.status() != pages::ClubDashboardState::Status::Loading; }));
  // A failed read ends in Unavailable with an empty card list rather than zero figures.
  EXPECT_EQ(page.status(), pages::ClubDashboardState::Status::Unavailable);
  EXPECT_TRUE(page.cardList().isEmpty());
}

// logout on the dashboard, like the settings sign-out, leaves LoginPage as the only page and
// clears the signed-in user.
TEST_F(DashboardTest, SignOutLeavesTheSignInPageAlone) {
  createOfficer(QStringLiteral("awa@club.sn"));
  signIn(QStringLiteral("awa@club.sn"));
  pages::ClubDashboardState page;
  page.setSession(session());
  page.logout();
  ASSERT_TRUE(waitUntil([&] { return !replacements.empty(); }));
  EXPECT_FALSE(signedInUid());
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{QStringLiteral("LoginPage")});
}

// The treasurer's five module cards open pages by pushing them over the current stack. Card 0 may
// route to FinancePage with initialTab 0 or to another page titled "Finances", and the test
// accepts either. Card 2 adds exactly one level, and pop removes it.
TEST_F(DashboardTest, TreasurerModulesOpenOverTheWindow) {
  pages::TreasurerDashboardState page;
  page.setSession(session());
  QStringList titles;
  for (const auto& card : pages::TreasurerDashboardState::cards()) titles << card.title;
  EXPECT_EQ(titles, (QStringList{"Finances", "Cotisations", "Paiements", "Opérations financières",
                                 "Statistiques financières"}));
  const pages::PageRoute finance = page.routeFor(0);
  if (finance.page() == QStringLiteral("FinancePage"))
    EXPECT_EQ(finance.properties().value(QStringLiteral("initialTab")).toInt(), 0);
  else
    EXPECT_EQ(finance.properties().value(QStringLiteral("title")).toString(), QStringLiteral("Finances"));
  const int depth = pages::Navigator::instance().depth();
  page.open(2);
  EXPECT_EQ(pages::Navigator::instance().depth(), depth + 1);
  ASSERT_EQ(pushes.size(), 1);
  pages::Navigator::instance().pop();
  EXPECT_EQ(pages::Navigator::instance().depth(), depth);
}

// push stores a callback that pop calls with its argument, so pop(true) hands true back to the
// pusher. A pop with only one page left keeps that page.
TEST(NavigatorStack, PopHandsTheResultToThePusher) {
  pages::Navigator& navigator = pages::Navigator::instance();
  navigator.replaceAll(pages::Route::AuthGate);
  QVariant received;
  navigator.push(pages::PageRoute(pages::Route::Welcome), [&](const QVariant& r) { received = r; });
  EXPECT_EQ(navigator.pages(), (QStringList{"AuthGate", "WelcomePage"}));
  navigator.pop(true);
  EXPECT_EQ(received, QVariant(true));
  navigator.pop();  // the first page stays
  EXPECT_EQ(navigator.pages(), QStringList{"AuthGate"});
}

}  // namespace
