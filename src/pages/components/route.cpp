#include "pages/components/route.h"

#include <array>

namespace pages {

namespace {

constexpr std::array<RouteView, 28> kRoutes{{
    {Route::AuthGate, "AuthGate", "Velmaron"},
    {Route::LoadingScreen, "LoadingScreen", "Velmaron"},
    {Route::Welcome, "WelcomePage", "Velmaron"},
    {Route::Login, "LoginPage", "Velmaron"},
    {Route::RegisterClub, "RegisterClubPage", "Velmaron"},
    {Route::AppShell, "AppShellPage", "Velmaron"},
    {Route::PresidentDashboard, "PresidentDashboardPage", "Velmaron"},
    {Route::SecretaryDashboard, "SecretaryDashboardPage", "Velmaron"},
    {Route::TreasurerDashboard, "TreasurerDashboardPage", "Velmaron"},
    {Route::TeamManagement, "TeamManagementPage", "Velmaron"},
    {Route::AddSecretary, "AddSecretaryPage", "Velmaron"},
    {Route::AddTreasurer, "AddTreasurerPage", "Velmaron"},
    {Route::Settings, "SettingsPage", "Velmaron"},
    {Route::Students, "StudentsPage", "Velmaron"},
    {Route::AddStudent, "AddStudentPage", "Velmaron"},
    {Route::WhatsApp, "WhatsAppPage", "Velmaron"},
    {Route::WhatsAppMultiple, "WhatsAppMultiplePage", "Velmaron"},
    {Route::Attendance, "AttendancePage", "Velmaron"},
    {Route::Grades, "GradesPage", "Velmaron"},
    {Route::GradeStudent, "GradeStudentPage", "Velmaron"},
    {Route::Finance, "FinancePage", "Velmaron"},
    {Route::Cotisations, "CotisationsPage", "Velmaron"},
    {Route::Paiements, "PaiementsPage", "Velmaron"},
    {Route::FinancialStudentSheet, "FinancialStudentSheetPage", "Velmaron"},
    {Route::FinancialOperations, "FinancialOperationsPage", "Velmaron"},
    {Route::FinancialStatistics, "FinancialStatisticsPage", "Velmaron"},
    {Route::Statistics, "StatisticsPage", "Velmaron"},
    {Route::Backup, "BackupPage", "Velmaron"},
}};

constexpr bool inEnumOrder() {
  for (std::size_t i = 0; i < kRoutes.size(); ++i)
    if (static_cast<std::size_t>(kRoutes[i].route) != i) return false;
  return true;
}
static_assert(inEnumOrder(), "the route table follows the enumeration");
static_assert(static_cast<std::size_t>(Route::Backup) + 1 == kRoutes.size(), "every route has its view");

const RouteView& viewOf(Route route) { return kRoutes[static_cast<std::size_t>(route)]; }

}  // namespace

std::span<const RouteView> routeTable() { return kRoutes; }

bool isKnown(Route route) {
  const auto index = static_cast<std::underlying_type_t<Route>>(route);
  return index >= 0 && static_cast<std::size_t>(index) < kRoutes.size();
}

QString pageName(Route route) { return QString::fromLatin1(viewOf(route).file); }

QUrl urlOf(Route route) {
  const RouteView& view = viewOf(route);
  return QUrl(QStringLiteral("qrc:/%1/%2.qml").arg(QLatin1String(view.module), QLatin1String(view.file)));
}

}  // namespace pages
