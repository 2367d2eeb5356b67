/*
 * Builds the signed-in shell's sidebar for the current role, tracks the selected entry and exposes
 * the page that entry opens. A role change replaces m_items, and an index change stores the new
 * index. Both then go through selectionMoved, which always emits selectionChanged but emits
 * currentPageChanged only when the shown entry differs. normalizeLater then resets a stored index
 * that the role's list cannot hold to 0 on the next event-loop turn. Selecting the position just
 * past the role's entries signs out instead.
 */
#include "pages/shell/app_shell_page_state.h"

#include <QPointer>
#include <QTimer>

#include "pages/components/navigator.h"

namespace pages {

namespace {

// Label of position 0, the home entry that every role's list opens with.
const QString kHome = QStringLiteral("Accueil");

const std::vector<SidebarItem>& presidentItems() {
  // Built once on the first call. itemsFor picks other roles' entries by their position here, so
  // inserting or reordering entries also changes the secretary's and treasurer's rails.
  static const std::vector<SidebarItem> items{
      {kHome, QStringLiteral("home"), Route::PresidentDashboard},
      {QStringLiteral("Gestion de l'équipe"), QStringLiteral("group"), Route::TeamManagement},
      {QStringLiteral("Élèves"), QStringLiteral("people"), Route::Students},
      {QStringLiteral("Présences"), QStringLiteral("fact_check"), Route::Attendance},
      {QStringLiteral("Grades"), QStringLiteral("workspace_premium"), Route::Grades},
      {QStringLiteral("Finances"), QStringLiteral("account_balance_wallet"), Route::Finance},
      {QStringLiteral("Cotisations"), QStringLiteral("payments"), Route::Cotisations},
      {QStringLiteral("Paiements"), QStringLiteral("credit_card"), Route::Paiements},
      {QStringLiteral("Fiche financière élève"), QStringLiteral("account_balance_wallet"),
       Route::FinancialStudentSheet},
      {QStringLiteral("Opérations financières"), QStringLiteral("swap_horiz"), Route::FinancialOperations},
      {QStringLiteral("Statistiques financières"), QStringLiteral("bar_chart"), Route::FinancialStatistics},
      {QStringLiteral("Statistiques"), QStringLiteral("insights"), Route::Statistics},
      {QStringLiteral("Sauvegarde"), QStringLiteral("backup"), Route::Backup},
      {QStringLiteral("Paramètres"), QStringLiteral("settings"), Route::Settings},
  };
  return items;
}

// The president's entries at `positions`, the home entry opening `role`'s home page.
std::vector<SidebarItem> pick(models::UserRole role, std::initializer_list<int> positions) {
  std::vector<SidebarItem> items;
  // Every position must be below this list's size; operator[] does not check it.
  for (int p : positions) items.push_back(presidentItems()[static_cast<std::size_t>(p)]);
  // Needs at least one position. Only the route changes: the secretary's "Accueil" keeps its label
  // and icon but opens SecretaryDashboard.
  items.front().route = AppShellPageState::homeRouteFor(role);
  return items;
}

}  // namespace

std::vector<SidebarItem> AppShellPageState::itemsFor(models::UserRole role) {
  // Positions index presidentItems, so the secretary gets Accueil, Élèves, Présences, Grades and
  // Statistiques, and the treasurer gets Accueil, the six finance entries and Statistiques.
  switch (role) {
    case models::UserRole::president:
      return presidentItems();
    case models::UserRole::secretaire:
      return pick(role, {0, 2, 3, 4, 11});
    case models::UserRole::tresorier:
      return pick(role, {0, 5, 6, 7, 8, 9, 10, 11});
  }
  // A role outside the three cases gets no entries.
  return {};
}

const SidebarItem& AppShellPageState::logoutItem() {
  // Signs out rather than opening a page: its route is never followed.
  static const SidebarItem item{QStringLiteral("Déconnexion"), QStringLiteral("logout"), Route::Login};
  return item;
}

QString AppShellPageState::roleLabelFor(models::UserRole role) {
  switch (role) {
    case models::UserRole::president:
      return QStringLiteral("Président");
    case models::UserRole::secretaire:
      return QStringLiteral("Secrétaire");
    case models::UserRole::tresorier:
      return QStringLiteral("Trésorier");
  }
  return {};
}

void AppShellPageState::setRoleIndex(int role) {
  // An index outside kUserRoles is ignored, and the role stays as it was.
  if (role < 0 || role >= static_cast<int>(models::kUserRoles.size())) return;
  const auto value = static_cast<models::UserRole>(role);
  // The same role changes nothing, not even the selection.
  if (value == m_role) return;
  // The stored index survives a role change. A president on 2 (Élèves) who becomes secretary stays
  // on 2, which is now Présences. A president on 12 (Sauvegarde) falls back to home at once, since
  // the secretary has only 5 entries.
  m_role = value;
  // m_items is replaced before any signal, so handlers read the new role's entries.
  m_items = itemsFor(m_role);
  Q_EMIT roleChanged();
  selectionMoved();
  normalizeLater();
}

void AppShellPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

// The sign-out entry is appended last, so QML sees one entry more than m_items. Its position,
// m_items.size(), is the one select treats as sign-out.
QVariantList AppShellPageState::itemList() const {
  QVariantList list;
  std::vector<SidebarItem> entries = m_items;
  entries.push_back(logoutItem());
  for (const SidebarItem& item : entries)
    list.append(QVariantMap{{QStringLiteral("label"), item.label}, {QStringLiteral("icon"), item.icon}});
  return list;
}

int AppShellPageState::selectedIndex() const {
  const int count = static_cast<int>(m_items.size());
  // For example, a stored 7 with 5 entries, or a stored -1, both give 0.
  return m_storedIndex >= 0 && m_storedIndex < count ? m_storedIndex : 0;
}

void AppShellPageState::setStoredIndex(int index) {
  // Any int is stored as is; selectedIndex maps an out-of-range value to home.
  if (index == m_storedIndex) return;
  m_storedIndex = index;
  selectionMoved();
  normalizeLater();
}

void AppShellPageState::selectionMoved() {
  // Emitted on every move, even when the visible entry stays the same.
  Q_EMIT selectionChanged();
  const std::optional<Route> entry = shownEntry();
  // Home is nullopt for every role, so switching roles while on home emits no currentPageChanged,
  // even though homePage's route differs.
  if (entry == m_shownEntry) return;
  m_shownEntry = entry;
  Q_EMIT currentPageChanged();
}

void AppShellPageState::normalizeLater() {
  // Nothing to reset when the stored index is already one the role has.
  if (selectedIndex() == m_storedIndex) return;
  // The home entry shows at once; the stored index follows once this frame is done.
  QTimer::singleShot(0, this, [this] {
    // This runs selectionMoved once more. Its shown entry is still home, so it emits only
    // selectionChanged, and the nested normalizeLater returns early.
    if (selectedIndex() != m_storedIndex) setStoredIndex(0);
  });
}

// Valid only while m_items is non-empty, since selectedIndex falls back to 0.
const SidebarItem& AppShellPageState::currentItem() const { return m_items[static_cast<std::size_t>(selectedIndex())]; }

std::optional<Route> AppShellPageState::shownEntry() const {
  if (selectedIndex() == 0) return std::nullopt;
  return currentItem().route;
}

QString AppShellPageState::currentLabel() const { return currentItem().label; }

// The president falls through to the final return, which any other role value also reaches.
Route AppShellPageState::homeRouteFor(models::UserRole role) {
  switch (role) {
    case models::UserRole::president:
      break;
    case models::UserRole::secretaire:
      return Route::SecretaryDashboard;
    case models::UserRole::tresorier:
      return Route::TreasurerDashboard;
  }
  return Route::PresidentDashboard;
}

PageRoute AppShellPageState::homePage() const {
  // The home page gets only the club, never the role.
  return PageRoute(homeRouteFor(m_role), {{QStringLiteral("club"), QVariant::fromValue(m_club)}});
}

// Most entries get the club. Students and FinancialOperations also get the role as its int value,
// and Finance opens on tab 0. Every dashboard route, Login and any other route go to default, so a
// secretary's Accueil (SecretaryDashboard) ends up as homePage.
PageRoute AppShellPageState::pageFor(Route route) const {
  const QVariant club = QVariant::fromValue(m_club);
  const QVariant role = static_cast<int>(m_role);
  const QString k = QStringLiteral("club");
  const QString r = QStringLiteral("role");
  switch (route) {
    case Route::TeamManagement:
    case Route::Attendance:
    case Route::Grades:
    case Route::Cotisations:
    case Route::Paiements:
    case Route::FinancialStudentSheet:
    case Route::FinancialStatistics:
    case Route::Statistics:
    case Route::Backup:
    case Route::Settings:
      return PageRoute(route, {{k, club}});
    case Route::Students:
    case Route::FinancialOperations:
      return PageRoute(route, {{k, club}, {r, role}});
    case Route::Finance:
      return PageRoute(route, {{k, club}, {QStringLiteral("initialTab"), 0}});
    default:
      return homePage();
  }
}

void AppShellPageState::select(int index) {
  const int count = static_cast<int>(m_items.size());
  // Position count is the sign-out entry that itemList appends. The returned task is not awaited
  // here.
  if (index == count) {
    logout();
    return;
  }
  // Negative positions are ignored.
  if (index < 0 || index > count) return;
  setStoredIndex(index);
}

QCoro::Task<void> AppShellPageState::logout() {
  // Lets the code after the await tell whether the shell was destroyed while signing out.
  QPointer<AppShellPageState> self(this);
  auth::AuthClient& client = session().auth();
  try {
    // On failure the catch below returns, and no navigation happens.
    co_await client.signOut();
  } catch (...) {
    // The shell stays as it is.
    co_return;
  }
  // replaceAll(Route::Login) runs only if the shell still exists.
  if (self) Navigator::instance().replaceAll(Route::Login);
}

}  // namespace pages
