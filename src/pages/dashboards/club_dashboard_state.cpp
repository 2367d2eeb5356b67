#include "pages/dashboards/club_dashboard_state.h"

#include <QPointer>
#include <cmath>

#include "pages/components/navigator.h"
#include "pages/dashboards/dashboard_figures.h"
#include "services/auth_service.h"
#include "services/statistics_service.h"

namespace pages {

QCoro::Task<void> signOutToLogin(QObject* page) {
  QPointer<QObject> self(page);
  try {
    services::AuthService authService;
    co_await authService.logout();
  } catch (...) {
    co_return;
  }
  if (self) Navigator::instance().replaceAll(QStringLiteral("LoginPage"));
}

void ClubDashboardState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void ClubDashboardState::setKind(Kind kind) {
  if (kind == m_kind) return;
  m_kind = kind;
  Q_EMIT figuresChanged();
}

QVariantList ClubDashboardState::cardList() const {
  if (!m_statistics) return {};
  return dashboard::toVariantList(m_kind == Kind::President ? dashboard::presidentCards(*m_statistics)
                                                            : dashboard::secretaryCards(*m_statistics));
}

double ClubDashboardState::cardWidth(double available) { return dashboard::figureCardWidth(available); }

int ClubDashboardState::cardColumns(double available) { return dashboard::figureColumns(available); }

void ClubDashboardState::load() {
  m_status = Status::Loading;
  m_statistics.reset();
  Q_EMIT figuresChanged();
  readFigures(m_club.id(), ++m_generation);
}

void ClubDashboardState::logout() { signOutToLogin(this); }

QCoro::Task<void> ClubDashboardState::readFigures(QString clubId, int generation) {
  QPointer<ClubDashboardState> self(this);
  std::optional<models::ClubStatistics> statistics;
  try {
    services::StatisticsService service;
    statistics = co_await service.getClubStatistics(clubId);
  } catch (...) {
    statistics.reset();
  }
  if (!self || generation != self->m_generation) co_return;
  self->m_statistics = statistics;
  self->m_status = statistics ? Status::Ready : Status::Unavailable;
  Q_EMIT self->figuresChanged();
}

QString ClubDashboardState::formatAmount(double amount) {
  return dashboard::formatAmount(static_cast<std::int64_t>(std::llround(amount)));
}

}  // namespace pages
