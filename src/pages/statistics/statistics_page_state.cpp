/*
 * Holds the statistics page: load starts a read of the club's figures, and the last read that
 * succeeds is kept in m_statistics. Each row getter rebuilds its list from those figures on every
 * call and returns an empty list while there are none. A generation counter makes any read that
 * finishes after a newer one has started change nothing.
 */
#include "pages/statistics/statistics_page_state.h"

#include <QPointer>
#include <exception>

#include "pages/members/students_page_state.h"
#include "pages/statistics/statistics_figures.h"
#include "services/statistics_service.h"

namespace pages {

void StatisticsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

QVariantList StatisticsPageState::cards() const {
  // Empty until a read succeeds; a failed later read leaves the older figures here.
  return m_statistics ? dashboard::toVariantList(statistics::summaryCards(*m_statistics)) : QVariantList();
}

QVariantList StatisticsPageState::gradeRows() const {
  return m_statistics ? statistics::toVariantList(statistics::distributionRows(m_statistics->gradeDistribution))
                      : QVariantList();
}

QVariantList StatisticsPageState::kupRows() const {
  return m_statistics ? statistics::toVariantList(statistics::distributionRows(m_statistics->kupDistribution))
                      : QVariantList();
}

QVariantList StatisticsPageState::attendanceRows() const {
  return m_statistics ? statistics::toVariantList(statistics::attendanceRows(*m_statistics)) : QVariantList();
}

QVariantList StatisticsPageState::revenueRows() const {
  return m_statistics ? statistics::toVariantList(statistics::revenueRows(m_statistics->revenueByCategory))
                      : QVariantList();
}

QVariantList StatisticsPageState::monthRows() const {
  return m_statistics ? statistics::toVariantList(statistics::distributionRows(m_statistics->registrationsByMonth))
                      : QVariantList();
}

int StatisticsPageState::cardColumns(double available) { return statistics::cardColumns(available); }

double StatisticsPageState::cardWidth(double available) { return statistics::cardWidth(available); }

void StatisticsPageState::load() {
  // Figures read before stay, hidden while the read runs.
  m_loading = true;
  m_error.clear();
  Q_EMIT stateChanged();
  // Incrementing m_generation first makes any read still running stale. The task is not awaited.
  readStatistics(m_club.id(), ++m_generation);
}

// clubId is taken by value so it stays valid across the suspension.
QCoro::Task<void> StatisticsPageState::readStatistics(QString clubId, int generation) {
  QPointer<StatisticsPageState> self(this);
  std::optional<models::ClubStatistics> read;
  std::exception_ptr failure;
  try {
    // Taken inside the try, so a failure to obtain the service is also reported as a load error.
    services::StatisticsService service = session().statistics();
    read = co_await service.getClubStatistics(clubId);
  } catch (...) {
    failure = std::current_exception();
  }
  // A destroyed page or a newer read leaves everything as is, including loading, which the newer
  // read will clear.
  if (!self || generation != self->m_generation) co_return;
  self->m_loading = false;
  if (failure) {
    // The old figures stay, but ready turns false because the error is no longer empty.
    self->m_error = QStringLiteral("Impossible de charger les statistiques : ") + members::errorText(failure);
  } else {
    self->m_statistics = std::move(read);
    Q_EMIT self->figuresChanged();
  }
  Q_EMIT self->stateChanged();
}

}  // namespace pages
