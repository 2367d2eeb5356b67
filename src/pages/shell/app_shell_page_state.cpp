#include "pages/shell/app_shell_page_state.h"

#include <QPointer>
#include <QTimer>

#include "pages/components/navigator.h"

namespace pages {

namespace {

const QString kHome = QStringLiteral("Accueil");

const std::vector<SidebarItem>& presidentItems() {
  static const std::vector<SidebarItem> items{
      {kHome, QStringLiteral("home")},
      {QStringLiteral("Gestion de l'équipe"), QStringLiteral("group")},
      {QStringLiteral("Élèves"), QStringLiteral("people")},
      {QStringLiteral("Présences"), QStringLiteral("fact_check")},
      {QStringLiteral("Grades"), QStringLiteral("workspace_premium")},
      {QStringLiteral("Finances"), QStringLiteral("account_balance_wallet")},
      {QStringLiteral("Cotisations"), QStringLiteral("payments")},
      {QStringLiteral("Paiements"), QStringLiteral("credit_card")},
      {QStringLiteral("Fiche financière élève"), QStringLiteral("account_balance_wallet")},
      {QStringLiteral("Opérations financières"), QStringLiteral("swap_horiz")},
      {QStringLiteral("Statistiques financières"), QStringLiteral("bar_chart")},
      {QStringLiteral("Statistiques"), QStringLiteral("insights")},
      {QStringLiteral("Sauvegarde"), QStringLiteral("backup")},
      {QStringLiteral("Paramètres"), QStringLiteral("settings")},
  };
  return items;
}

std::vector<SidebarItem> pick(std::initializer_list<int> positions) {
  std::vector<SidebarItem> items;
  for (int p : positions) items.push_back(presidentItems()[static_cast<std::size_t>(p)]);
  return items;
}

}  // namespace

std::vector<SidebarItem> AppShellPageState::itemsFor(models::UserRole role) {
  switch (role) {
    case models::UserRole::president:
      return presidentItems();
    case models::UserRole::secretaire:
      return pick({0, 2, 3, 4, 11});
    case models::UserRole::tresorier:
      return pick({0, 5, 6, 7, 8, 9, 10, 11});
  }
  return {};
}

const SidebarItem& AppShellPageState::logoutItem() {
  static const SidebarItem item{QStringLiteral("Déconnexion"), QStringLiteral("logout")};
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
  if (role < 0 || role >= static_cast<int>(models::kUserRoles.size())) return;
  const auto value = static_cast<models::UserRole>(role);
  if (value == m_role) return;
  m_role = value;
  Q_EMIT roleChanged();
  selectionMoved();
  normalizeLater();
}

void AppShellPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

QVariantList AppShellPageState::itemList() const {
  QVariantList list;
  std::vector<SidebarItem> entries = items();
  entries.push_back(logoutItem());
  for (const SidebarItem& item : entries)
    list.append(QVariantMap{{QStringLiteral("label"), item.label}, {QStringLiteral("icon"), item.icon}});
  return list;
}

int AppShellPageState::selectedIndex() const {
  const int count = static_cast<int>(items().size());
  return m_storedIndex >= 0 && m_storedIndex < count ? m_storedIndex : 0;
}

void AppShellPageState::setStoredIndex(int index) {
  if (index == m_storedIndex) return;
  m_storedIndex = index;
  selectionMoved();
  normalizeLater();
}

void AppShellPageState::selectionMoved() {
  Q_EMIT selectionChanged();
  const QString label = currentLabel();
  if (label == m_shownLabel) return;
  m_shownLabel = label;
  Q_EMIT currentPageChanged();
}

void AppShellPageState::normalizeLater() {
  if (selectedIndex() == m_storedIndex) return;
  // The home entry shows at once; the stored index follows once this frame is done.
  QTimer::singleShot(0, this, [this] {
    if (selectedIndex() != m_storedIndex) setStoredIndex(0);
  });
}

QString AppShellPageState::currentLabel() const {
  return items()[static_cast<std::size_t>(selectedIndex())].label;
}

PageRoute AppShellPageState::homePage() const {
  const QVariantMap props{{QStringLiteral("club"), QVariant::fromValue(m_club)}};
  switch (m_role) {
    case models::UserRole::president:
      return PageRoute(QStringLiteral("PresidentDashboardPage"), props);
    case models::UserRole::secretaire:
      return PageRoute(QStringLiteral("SecretaryDashboardPage"), props);
    case models::UserRole::tresorier:
      return PageRoute(QStringLiteral("TreasurerDashboardPage"), props);
  }
  return {};
}

PageRoute AppShellPageState::pageForLabel(const QString& label) const {
  const QVariant club = QVariant::fromValue(m_club);
  const QVariant role = static_cast<int>(m_role);
  const QString k = QStringLiteral("club");
  const QString r = QStringLiteral("role");
  struct Target {
    QString label;
    QString page;
    QVariantMap properties;
  };
  const Target targets[] = {
      {QStringLiteral("Gestion de l'équipe"), QStringLiteral("TeamManagementPage"), {{k, club}}},
      {QStringLiteral("Élèves"), QStringLiteral("StudentsPage"), {{k, club}, {r, role}}},
      {QStringLiteral("Présences"), QStringLiteral("AttendancePage"), {{k, club}}},
      {QStringLiteral("Grades"), QStringLiteral("GradesPage"), {{k, club}}},
      {QStringLiteral("Finances"), QStringLiteral("FinancePage"), {{k, club}, {QStringLiteral("initialTab"), 0}}},
      {QStringLiteral("Cotisations"), QStringLiteral("CotisationsPage"), {{k, club}}},
      {QStringLiteral("Paiements"), QStringLiteral("PaiementsPage"), {{k, club}}},
      {QStringLiteral("Fiche financière élève"), QStringLiteral("FinancialStudentSheetPage"), {{k, club}}},
      {QStringLiteral("Opérations financières"), QStringLiteral("FinancialOperationsPage"), {{k, club}, {r, role}}},
      {QStringLiteral("Statistiques financières"), QStringLiteral("FinancialStatisticsPage"), {{k, club}}},
      {QStringLiteral("Statistiques"), QStringLiteral("StatisticsPage"), {{k, club}}},
      {QStringLiteral("Sauvegarde"), QStringLiteral("BackupPage"), {{k, club}}},
      {QStringLiteral("Paramètres"), QStringLiteral("SettingsPage"), {{k, club}}},
  };
  for (const Target& target : targets)
    if (target.label == label) return PageRoute::orPlaceholder(target.page, target.properties, label);
  return homePage();
}

void AppShellPageState::select(int index) {
  const int count = static_cast<int>(items().size());
  if (index == count) {
    logout();
    return;
  }
  if (index < 0 || index > count) return;
  setStoredIndex(index);
}

QCoro::Task<void> AppShellPageState::logout() {
  QPointer<AppShellPageState> self(this);
  auth::AuthClient& client = session().auth();
  try {
    co_await client.signOut();
  } catch (...) {
    // The shell stays as it is.
    co_return;
  }
  if (self) Navigator::instance().replaceAll(QStringLiteral("LoginPage"));
}

}  // namespace pages
