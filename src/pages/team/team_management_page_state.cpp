/*
 * Implements the team page's club property, its card-grid geometry and the two pushes that open
 * the officer forms, each handing the current club to the new page under the key "club".
 */
#include "pages/team/team_management_page_state.h"

#include "pages/components/navigator.h"

namespace pages {

void TeamManagementPageState::setClub(const ClubValue& club) {
  // An equal club is ignored, so bindings see no change and no signal is emitted.
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

int TeamManagementPageState::cardColumns(double available) { return available >= 800 ? 2 : 1; }

double TeamManagementPageState::cardHeight(double gridWidth, double spacing, double available) {
  const int columns = cardColumns(available);
  // The gaps between columns are taken off before dividing, e.g. gridWidth 1000, spacing 20 and
  // two columns give (1000 - 20) / 2 = 490 per card, so 490 / 1.65 ≈ 297 high; with one column
  // there is no gap and a 600-wide card is 600 / 1.9 ≈ 316 high.
  const double cardWidth = (gridWidth - spacing * (columns - 1)) / columns;
  return cardWidth / (columns == 2 ? 1.65 : 1.9);
}

void TeamManagementPageState::openSecretaryForm() const {
  Navigator::instance().push(
      PageRoute(Route::AddSecretary, {{QStringLiteral("club"), QVariant::fromValue(m_club)}}));
}

void TeamManagementPageState::openTreasurerForm() const {
  Navigator::instance().push(
      PageRoute(Route::AddTreasurer, {{QStringLiteral("club"), QVariant::fromValue(m_club)}}));
}

}  // namespace pages
