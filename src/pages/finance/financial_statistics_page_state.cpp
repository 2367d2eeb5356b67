/*
 * Shows one season's revenue figures. The financial_statistics helpers turn a dashboard into
 * label, amount and share rows and an outstanding text. The page state holds the season, which
 * starts at the calendar season. load checks the season and starts readDashboard with a new
 * generation, and only the latest load's result or error is kept. The getters return empty text
 * until a dashboard is present. Every change is announced through stateChanged.
 */
#include "pages/finance/financial_statistics_page_state.h"

#include <QPointer>
#include <QVariantMap>
#include <exception>

#include "models/text_rules.h"
#include "pages/dashboards/dashboard_figures.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/financial_operations_journal.h"
#include "pages/members/students_page_state.h"
#include "pages/statistics/share_bar.h"
#include "pages/statistics/statistics_figures.h"
#include "services/financial_dashboard_service.h"

namespace pages {

namespace financial_statistics {

// Always five rows in this order, each with its amount's share of the total collected.
std::vector<RevenueRow> revenueRows(const models::FinancialDashboard& d) {
  const auto row = [&d](const char16_t* label, std::int64_t amount) {
    return RevenueRow{QString::fromUtf16(label), dashboard::formatAmount(amount),
                      shareFraction(amount, d.totalCollected)};
  };
  return {row(u"Assurance", d.insuranceTotal), row(u"Entraînements", d.trainingTotal),
          row(u"Inscriptions", d.registrationTotal), row(u"Passages de grade", d.gradeTotal),
          row(u"Passages de ceinture", d.beltTotal)};
}

QString outstandingText(const models::FinancialDashboard& d) {
  // A total that could not be summed is not a zero owed.
  return d.outstandingTotal ? dashboard::formatAmount(*d.outstandingTotal) : QStringLiteral("Indisponible");
}

}  // namespace financial_statistics

FinancialStatisticsPageState::FinancialStatisticsPageState(QObject* parent)
    : QObject(parent), m_seasonText(finance::calendarSeason()) {}

void FinancialStatisticsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void FinancialStatisticsPageState::setSeasonText(const QString& text) {
  if (text == m_seasonText) return;
  m_seasonText = text;
  Q_EMIT seasonTextChanged();
}

QString FinancialStatisticsPageState::totalCollected() const {
  return m_dashboard ? dashboard::formatAmount(m_dashboard->totalCollected) : QString();
}

QString FinancialStatisticsPageState::outstandingTotal() const {
  return m_dashboard ? financial_statistics::outstandingText(*m_dashboard) : QString();
}

QString FinancialStatisticsPageState::transactionCount() const {
  return m_dashboard ? QString::number(m_dashboard->transactionCount) : QString();
}

QVariantList FinancialStatisticsPageState::revenueRows() const {
  QVariantList list;
  // Without a dashboard the list is empty, so no bars are drawn.
  if (!m_dashboard) return list;
  for (const financial_statistics::RevenueRow& row : financial_statistics::revenueRows(*m_dashboard))
    list.append(QVariantMap{{QStringLiteral("label"), row.label},
                            {QStringLiteral("amount"), row.amount},
                            {QStringLiteral("fraction"), row.fraction}});
  return list;
}

QString FinancialStatisticsPageState::seasonLine() const {
  return m_dashboard ? QStringLiteral("Saison analysée : ") + m_dashboard->season : QString();
}

void FinancialStatisticsPageState::load() {
  // A blank season clears the figures and shows an error without any read.
  const QString season = models::text::trimmed(m_seasonText);
  // Any load still running is overtaken, whatever this one does.
  const int generation = ++m_generation;
  if (season.isEmpty()) {
    m_dashboard.reset();
    m_loading = false;
    m_error = QStringLiteral("Veuillez renseigner la saison.");
    Q_EMIT stateChanged();
    return;
  }
  m_loading = true;
  m_error.clear();
  Q_EMIT stateChanged();
  readDashboard(m_club.id(), season, generation);
}

QCoro::Task<void> FinancialStatisticsPageState::readDashboard(QString clubId, QString season, int generation) {
  QPointer<FinancialStatisticsPageState> self(this);
  std::optional<models::FinancialDashboard> read;
  std::exception_ptr failure;
  try {
    services::FinancialDashboardService service = session().financialDashboard();
    read = co_await service.getSeasonDashboard(clubId, season);
  } catch (...) {
    failure = std::current_exception();
  }
  // The last load started sets the figures, whichever ends last.
  if (!self || generation != self->m_generation) co_return;
  self->m_loading = false;
  if (failure) {
    // A failure also clears the earlier figures, so a previous season's numbers do not stay on
    // screen under the error.
    self->m_dashboard.reset();
    self->m_error = QStringLiteral("Impossible de charger les statistiques : ") + members::errorText(failure);
  } else {
    // On success m_error stays as load cleared it.
    self->m_dashboard = std::move(read);
  }
  Q_EMIT self->stateChanged();
}

int FinancialStatisticsPageState::totalColumns(double available) { return statistics::totalColumns(available); }

}  // namespace pages
