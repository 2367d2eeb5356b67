/*
 * Backs the treasurer's home page. cards lists five fixed module cards, and open maps a card's
 * index through routeFor to a PageRoute carrying the club, which the Navigator pushes. Sign-out
 * goes through signOutToLogin, as on the club dashboards.
 */
#include "pages/dashboards/treasurer_dashboard_state.h"

#include "models/user_role.h"
#include "pages/components/navigator.h"
#include "pages/components/theme.h"
#include "pages/dashboards/club_dashboard_state.h"

namespace pages {

void TreasurerDashboardState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

std::vector<dashboard::Card> TreasurerDashboardState::cards() {
  // The order of this list is the index that routeFor switches on, so reordering one without the
  // other opens the wrong page.
  return {
      {QStringLiteral("Finances"), QStringLiteral("Vue générale de la situation financière"),
       QStringLiteral("account_balance_wallet"), Theme::green800()},
      {QStringLiteral("Cotisations"), QStringLiteral("Suivi des cotisations des membres"), QStringLiteral("payments"),
       Theme::teal600()},
      {QStringLiteral("Paiements"), QStringLiteral("Enregistrement et suivi des paiements"),
       QStringLiteral("receipt"), Theme::blue800()},
      {QStringLiteral("Opérations financières"), QStringLiteral("Recettes, dépenses et mouvements"),
       QStringLiteral("swap_vert"), Theme::orange800()},
      {QStringLiteral("Statistiques financières"), QStringLiteral("Indicateurs et évolution financière"),
       QStringLiteral("bar_chart"), Theme::purple800()},
  };
}

PageRoute TreasurerDashboardState::routeFor(int index) const {
  const QVariant club = QVariant::fromValue(m_club);
  const QString k = QStringLiteral("club");
  switch (index) {
    case 0:
      // Every route carries the club. Finance also gets initialTab 0, and FinancialOperations also
      // gets the treasurer role as its int value.
      return PageRoute(Route::Finance, {{k, club}, {QStringLiteral("initialTab"), 0}});
    case 1:
      return PageRoute(Route::Cotisations, {{k, club}});
    case 2:
      return PageRoute(Route::Paiements, {{k, club}});
    case 3:
      // The same pages as the rail's entries of those names, rather than dead cards.
      return PageRoute(Route::FinancialOperations,
                       {{k, club}, {QStringLiteral("role"), static_cast<int>(models::UserRole::tresorier)}});
    case 4:
      return PageRoute(Route::FinancialStatistics, {{k, club}});
  }
  // Any index outside 0 to 4 gives a null route, which open ignores.
  return {};
}

double TreasurerDashboardState::cardWidth(double available) { return dashboard::moduleCardWidth(available); }

int TreasurerDashboardState::cardColumns(double available) { return dashboard::moduleColumns(available); }

void TreasurerDashboardState::open(int index) {
  const PageRoute route = routeFor(index);
  if (!route.isNull()) Navigator::instance().push(route);
}

void TreasurerDashboardState::logout() { signOutToLogin(this, session().authService()); }

}  // namespace pages
