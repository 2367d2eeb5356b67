/*
 * Holds the one table from routes to their views, indexed by enumeration value, and derives each
 * route's file name and qrc URL from it. Compile-time checks keep the table and the enumeration in
 * step, which lets viewOf index the array directly. isKnown guards numbers that come from QML and
 * must pass before pageName or urlOf is called.
 */
#include "pages/components/route.h"

#include <array>

namespace pages {

namespace {

// Each row gives a route, its view's file name without the suffix, and its module URI. The row
// order must follow the enumeration.
constexpr std::array<RouteView, 28> kRoutes{{
    {Route::AuthGate, "AuthGate", "Velmaron"},
    {Route::LoadingScreen, "LoadingScreen", "Velmaron"},
    {Route::Welcome, "WelcomePage", "Velmaron.Auth"},
    {Route::Login, "LoginPage", "Velmaron.Auth"},
    {Route::RegisterClub, "RegisterClubPage", "Velmaron.Auth"},
    {Route::AppShell, "AppShellPage", "Velmaron.Shell"},
    {Route::PresidentDashboard, "PresidentDashboardPage", "Velmaron.Dashboards"},
    {Route::SecretaryDashboard, "SecretaryDashboardPage", "Velmaron.Dashboards"},
    {Route::TreasurerDashboard, "TreasurerDashboardPage", "Velmaron.Dashboards"},
    {Route::TeamManagement, "TeamManagementPage", "Velmaron.Team"},
    {Route::AddSecretary, "AddSecretaryPage", "Velmaron.Team"},
    {Route::AddTreasurer, "AddTreasurerPage", "Velmaron.Team"},
    {Route::Settings, "SettingsPage", "Velmaron.Settings"},
    {Route::Students, "StudentsPage", "Velmaron.Members"},
    {Route::AddStudent, "AddStudentPage", "Velmaron.Members"},
    {Route::WhatsApp, "WhatsAppPage", "Velmaron.Messaging"},
    {Route::WhatsAppMultiple, "WhatsAppMultiplePage", "Velmaron.Messaging"},
    {Route::Attendance, "AttendancePage", "Velmaron.Attendance"},
    {Route::Grades, "GradesPage", "Velmaron.Grades"},
    {Route::GradeStudent, "GradeStudentPage", "Velmaron.Grades"},
    {Route::Finance, "FinancePage", "Velmaron.Finance"},
    {Route::Cotisations, "CotisationsPage", "Velmaron.Finance"},
    {Route::Paiements, "PaiementsPage", "Velmaron.Finance"},
    {Route::FinancialStudentSheet, "FinancialStudentSheetPage", "Velmaron.Finance"},
    {Route::FinancialOperations, "FinancialOperationsPage", "Velmaron.Finance"},
    {Route::FinancialStatistics, "FinancialStatisticsPage", "Velmaron.Finance"},
    {Route::Statistics, "StatisticsPage", "Velmaron.Statistics"},
    {Route::Backup, "BackupPage", "Velmaron.Backup"},
}};

// Compares each row's route with its position, so swapped rows or a gap stop the build.
constexpr bool inEnumOrder() {
  for (std::size_t i = 0; i < kRoutes.size(); ++i)
    if (static_cast<std::size_t>(kRoutes[i].route) != i) return false;
  return true;
}
static_assert(inEnumOrder(), "the route table follows the enumeration");
// With the order check, this ties the row count to the last enumerator. A route added to the
// enumeration without a row fails to compile.
static_assert(static_cast<std::size_t>(Route::Backup) + 1 == kRoutes.size(), "every route has its view");

// There is no bounds check here, so a route passed to pageName or urlOf must satisfy isKnown
// first.
const RouteView& viewOf(Route route) { return kRoutes[static_cast<std::size_t>(route)]; }

}  // namespace

std::span<const RouteView> routeTable() { return kRoutes; }

bool isKnown(Route route) {
  // Reading the underlying integer means a number from QML such as -1 fails the first test, and 28
  // or more fails the second.
  const auto index = static_cast<std::underlying_type_t<Route>>(route);
  return index >= 0 && static_cast<std::size_t>(index) < kRoutes.size();
}

QString pageName(Route route) { return QString::fromLatin1(viewOf(route).file); }

QUrl urlOf(Route route) {
  const RouteView& view = viewOf(route);
  // A module's files sit in the resource folder of its URI's parts.
  QString folder = QString::fromLatin1(view.module);
  // Velmaron.Finance becomes Velmaron/Finance, giving qrc:/Velmaron/Finance/FinancePage.qml. The
  // root module gives qrc:/Velmaron/AuthGate.qml.
  folder.replace(u'.', u'/');
  return QUrl(QStringLiteral("qrc:/%1/%2.qml").arg(folder, QLatin1String(view.file)));
}

}  // namespace pages
