/*
 * Drives the president's and secretary's home pages. load reads the club's statistics once per
 * call, either by taking over a read started earlier by startEarlyRead or by starting its own.
 * show stores the result and status for QML. Each load bumps a generation counter, and a result
 * that arrives after a newer load, or after the page is gone, is dropped.
 */
#include "pages/dashboards/club_dashboard_state.h"

#include <QPointer>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "pages/components/navigator.h"
#include "pages/dashboards/dashboard_figures.h"
#include "services/auth_service.h"
#include "services/statistics_service.h"

namespace pages {

QCoro::Task<void> signOutToLogin(QObject* page, services::AuthService authService) {
  QPointer<QObject> self(page);
  try {
    co_await authService.logout();
  } catch (...) {
    co_return;
  }
  if (self) Navigator::instance().replaceAll(Route::Login);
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

namespace {

// A read of a club's figures started before its page: its result, once there, and
// what the page that took it over does with it.
struct EarlyRead {
  QString clubId;
  bool done = false;
  std::optional<models::ClubStatistics> statistics;
  std::function<void(const std::optional<models::ClubStatistics>&)> deliver;
};

std::shared_ptr<EarlyRead>& pendingEarlyRead() {
  // There is one process-wide slot. A new early read replaces any earlier one, which keeps running
  // but reaches only a page that already took it over.
  static std::shared_ptr<EarlyRead> read;
  return read;
}

QCoro::Task<void> runEarlyRead(services::StatisticsService service, std::shared_ptr<EarlyRead> read) {
  try {
    // The task holds its own shared_ptr, so the result is stored even after the slot was cleared.
    // A failed read leaves the statistics empty.
    read->statistics = co_await service.getClubStatistics(read->clubId);
  } catch (...) {
    read->statistics.reset();
  }
  // done is set before deliver is called, and load checks done first. A page that arrives after
  // the result reads it directly, and one that arrives earlier gets it through deliver.
  read->done = true;
  if (read->deliver) read->deliver(read->statistics);
}

}  // namespace

void ClubDashboardState::startEarlyRead(const services::Session& session, const QString& clubId) {
  auto read = std::make_shared<EarlyRead>();
  read->clubId = clubId;
  pendingEarlyRead() = read;
  runEarlyRead(session.statistics(), read);
}

void ClubDashboardState::dropEarlyRead() { pendingEarlyRead().reset(); }

void ClubDashboardState::load() {
  m_status = Status::Loading;
  m_statistics.reset();
  Q_EMIT figuresChanged();
  const int generation = ++m_generation;
  // The pending read is taken out of the slot whatever happens next, so at most one load uses it.
  // A read for another club is discarded and a fresh read starts.
  std::shared_ptr<EarlyRead> early = std::exchange(pendingEarlyRead(), nullptr);
  if (!early || early->clubId != m_club.id()) {
    readFigures(session().statistics(), m_club.id(), generation);
    return;
  }
  QPointer<ClubDashboardState> self(this);
  // A result is shown only while the page exists and no later load has begun. For example, a load
  // with generation 3 ignores its result once m_generation is 4.
  auto deliver = [self, generation](const std::optional<models::ClubStatistics>& statistics) {
    if (self && generation == self->m_generation) self->show(statistics);
  };
  if (early->done) {
    deliver(early->statistics);
  } else {
    early->deliver = deliver;
  }
}

void ClubDashboardState::show(const std::optional<models::ClubStatistics>& statistics) {
  m_statistics = statistics;
  m_status = statistics ? Status::Ready : Status::Unavailable;
  Q_EMIT figuresChanged();
}

void ClubDashboardState::logout() { signOutToLogin(this, session().authService()); }

QCoro::Task<void> ClubDashboardState::readFigures(services::StatisticsService service, QString clubId,
                                                  int generation) {
  QPointer<ClubDashboardState> self(this);
  std::optional<models::ClubStatistics> statistics;
  try {
    statistics = co_await service.getClubStatistics(clubId);
  } catch (...) {
    statistics.reset();
  }
  // The same staleness rule as in load applies here.
  if (!self || generation != self->m_generation) co_return;
  self->show(statistics);
}

QString ClubDashboardState::formatAmount(double amount) {
  // The amount is rounded to a whole number, with halves going away from zero, so 1234.5 is shown
  // as 1235.
  return dashboard::formatAmount(static_cast<std::int64_t>(std::llround(amount)));
}

}  // namespace pages
