/*
 * Drives one season's finance page: loadAll starts four reads together (dashboard, fee settings,
 * active members and season history), and each read stores only its own part and signals when it
 * ends. The dashboard, member and history reads each bump their own generation counter, and they
 * drop a result when a newer read of the same kind has begun or the page object is gone, which a
 * QPointer checks. The member and history reads both feed one history model that borrows the
 * page's vectors. The finance helpers turn the results into the maps that QML shows: cards, tiles,
 * entry rows and debt sheets.
 */
#include "pages/finance/finance_page_state.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <exception>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/finance_page_format.h"
#include "services/financial_dashboard_service.h"
#include "services/financial_debt_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace pages {

namespace finance {

using models::FinancialDebtType;
using models::FinancialTransactionType;

QString entrySubtitle(const models::FinancialTransaction& t) {
  // The type's label and the reference, a line break, then the formatted day, as in "label • Mars
  // 2026" over the date.
  return typeLabel(t.type) + QStringLiteral(" • ") + t.reference + u'\n' + models::formatDate(t.transactionDate);
}

QString debtLabel(FinancialDebtType type) {
  switch (type) {
    case FinancialDebtType::insurance:
      return QStringLiteral("Assurance");
    case FinancialDebtType::training:
      return QStringLiteral("Entraînement");
    case FinancialDebtType::registration:
      return QStringLiteral("Inscription");
    case FinancialDebtType::grade:
      return QStringLiteral("Grade");
    case FinancialDebtType::belt:
      return QStringLiteral("Ceinture");
  }
  // Reached only by a value outside the listed kinds, which gets an empty label.
  return {};
}

namespace {

QVariantMap card(const QString& label, const QString& value, const QString& icon, const QColor& color) {
  return {{QStringLiteral("label"), label},
          {QStringLiteral("value"), value},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("color"), color}};
}

QVariantMap tile(const QString& label, std::int64_t amount, const QString& icon) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("amount"), fcfa(amount)}, {QStringLiteral("icon"), icon}};
}

}  // namespace

QVariantList metricCards(const models::FinancialDashboard& d) {
  // The outstanding total is optional; without it the card reads unavailable rather than 0.
  const QString outstanding = d.outstandingTotal ? fcfa(*d.outstandingTotal) : QStringLiteral("indisponible");
  return {card(QStringLiteral("Total encaissé"), fcfa(d.totalCollected), QStringLiteral("account_balance_wallet"),
               QColor(0x2E, 0x7D, 0x32)),
          card(QStringLiteral("Impayés"), outstanding, QStringLiteral("warning"), QColor(0xC6, 0x28, 0x28)),
          card(QStringLiteral("Paiements"), QString::number(d.transactionCount), QStringLiteral("payments"),
               QColor(0x15, 0x65, 0xC0)),
          card(QStringLiteral("Saison"), d.season, QStringLiteral("calendar_today"), QColor(0x6A, 0x1B, 0x9A))};
}

QVariantList revenueTiles(const models::FinancialDashboard& d) {
  return {tile(QStringLiteral("Assurance"), d.insuranceTotal, QStringLiteral("health_and_safety")),
          tile(QStringLiteral("Entraînements"), d.trainingTotal, QStringLiteral("fitness_center")),
          tile(QStringLiteral("Inscriptions"), d.registrationTotal, QStringLiteral("person_add")),
          tile(QStringLiteral("Passages de grade"), d.gradeTotal, QStringLiteral("badge")),
          tile(QStringLiteral("Passages de ceinture"), d.beltTotal, QStringLiteral("military_tech"))};
}

QVariantList historyRows(const std::vector<models::FinancialTransaction>& entries,
                         const std::vector<models::Student>& students) {
  // The names are looked up in a table built once, not by scanning the members for each entry.
  QHash<QString, QString> names;
  names.reserve(static_cast<qsizetype>(students.size()));
  for (const models::Student& s : students) names.insert(s.id, s.fullName());
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (const models::FinancialTransaction& t : entries) {
    rows.append(QVariantMap{{QStringLiteral("title"), names.value(t.studentId, t.studentId)},
                            {QStringLiteral("subtitle"), entrySubtitle(t)},
                            {QStringLiteral("amount"), fcfa(t.amount)}});
  }
  return rows;
}

QVariantMap debtsSheet(const std::vector<models::FinancialDebt>& debts) {
  QVariantList rows;
  for (const models::FinancialDebt& d : debts)
    rows.append(QVariantMap{{QStringLiteral("label"), debtLabel(d.type)},
                            {QStringLiteral("period"), d.period},
                            {QStringLiteral("amount"), fcfa(d.remaining)}});
  // The title ends at the dash; no member name is added here.
  return {{QStringLiteral("title"), QStringLiteral("Impayés — ")},
          {QStringLiteral("rows"), rows},
          {QStringLiteral("message"), rows.isEmpty() ? QStringLiteral("Aucun impayé pour cet élève.") : QString()},
          {QStringLiteral("failed"), false}};
}

QVariantMap failedDebtsSheet(const QString& error) {
  return {{QStringLiteral("title"), QStringLiteral("Impayés — ")},
          {QStringLiteral("rows"), QVariantList()},
          {QStringLiteral("message"), QStringLiteral("Impossible de charger les impayés : ") + error},
          {QStringLiteral("failed"), true}};
}

}  // namespace finance

FinancePageState::FinancePageState(QObject* parent)
    : QObject(parent), m_seasonText(finance::calendarSeason()), m_historyModel(this) {
  rebuildHistory();
}

void FinancePageState::setClub(const ClubValue& club) {
  // An equal club sends no signal, so a binding that writes back does not loop.
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

PageRoute FinancePageState::paymentPage() const {
  // Built on each read and notified through clubChanged, so it follows the club.
  return PageRoute(Route::Paiements, {{QStringLiteral("club"), QVariant::fromValue(m_club)}});
}

void FinancePageState::setSeasonText(const QString& text) {
  if (text == m_seasonText) return;
  m_seasonText = text;
  Q_EMIT seasonTextChanged();
}

QString FinancePageState::seasonHint() { return finance::calendarSeason(); }

// Spaces around the typed season are dropped before any read uses it.
QString FinancePageState::season() const { return models::text::trimmed(m_seasonText); }

store::DocumentStore FinancePageState::store() const {
  return session().store();
}

QVariantList FinancePageState::metricCardList() const {
  // Empty until a dashboard arrives, and again after a dashboard read fails.
  return m_dashboard ? finance::metricCards(*m_dashboard) : QVariantList();
}

QVariantList FinancePageState::revenueTileList() const {
  return m_dashboard ? finance::revenueTiles(*m_dashboard) : QVariantList();
}

int FinancePageState::cardColumns(double available) { return finance::metricColumns(available); }

double FinancePageState::cardWidth(double available) { return finance::metricCardWidth(available); }

// The task is not awaited, so refresh returns while the reads run.
void FinancePageState::refresh() { loadAll(); }

QCoro::Task<void> FinancePageState::loadAll() {
  // Each starts as it is made; each stores its own part when it ends.
  auto dashboard = loadDashboard();
  auto settings = loadSettings();
  auto students = loadStudents();
  auto history = loadHistory();
  // Each read has already stored its own part, so the order of these awaits only decides when
  // loadAll ends, not what is shown.
  co_await dashboard;
  co_await settings;
  co_await students;
  co_await history;
}

QCoro::Task<void> FinancePageState::loadDashboard() {
  QPointer<FinancePageState> self(this);
  const QString season = this->season();
  // With an empty season no read is made and the generation stays as it was, so a read already
  // under way can still land.
  if (season.isEmpty()) co_return;
  // Bumped before the await, so that a later call makes this read stale.
  const int generation = ++m_dashboardGeneration;
  m_loading = true;
  Q_EMIT dashboardChanged();
  services::FinancialDashboardService service(store());
  std::optional<models::FinancialDashboard> dashboard;
  QString error;
  try {
    dashboard = co_await service.getSeasonDashboard(m_club.id(), season);
  } catch (...) {
    error = QStringLiteral("Impossible de charger le tableau de bord : ") +
            finance::failureText(std::current_exception());
  }
  // The last load started wins.
  if (!self || generation != self->m_dashboardGeneration) co_return;
  // On failure the optional is empty, so the cards clear while the error shows.
  self->m_dashboard = std::move(dashboard);
  self->m_dashboardError = error;
  self->m_loading = false;
  Q_EMIT self->dashboardChanged();
}

QCoro::Task<void> FinancePageState::loadSettings() {
  services::FinancialSettingsService service(store());
  try {
    // Only makes sure the club has its settings document; the tab reads its own.
    co_await service.getOrCreateSettings(m_club.id());
  } catch (...) {
  }
}

QCoro::Task<void> FinancePageState::loadStudents() {
  QPointer<FinancePageState> self(this);
  // Taken before the await, so of two overlapping loads only the one started later stores
  // anything.
  const int generation = ++m_studentsGeneration;
  services::StudentService service(store());
  std::vector<models::Student> students;
  QString error;
  try {
    students = co_await service.getStudents(m_club.id());
  } catch (...) {
    error = QStringLiteral("Impossible de charger les élèves : ") + finance::failureText(std::current_exception());
  }
  if (!self || generation != self->m_studentsGeneration) co_return;
  self->m_membersError = error;
  // A failed read keeps the previous members; only the error changes, and the model shows the
  // error line in their place.
  if (error.isEmpty()) {
    // Inactive members are dropped here, so the member lines list only active ones.
    std::erase_if(students, [](const models::Student& s) { return !s.active; });
    self->m_students = std::move(students);
  }
  // The entries name their members.
  self->rebuildHistory();
  Q_EMIT self->studentsChanged();
}

QCoro::Task<void> FinancePageState::loadHistory() {
  QPointer<FinancePageState> self(this);
  const int generation = ++m_historyGeneration;
  const QString season = this->season();
  services::FinancialTransactionService service(store());
  std::vector<models::FinancialTransaction> entries;
  QString error;
  try {
    entries = co_await service.getSeasonHistory(m_club.id(), season);
  } catch (...) {
    error = QStringLiteral("Impossible de charger l’historique : ") + finance::failureText(std::current_exception());
  }
  if (!self || generation != self->m_historyGeneration) co_return;
  self->m_historyError = error;
  // As with the members, a failed read keeps the old entries, but the model shows the error line
  // instead of them.
  if (error.isEmpty()) self->m_transactions = std::move(entries);
  self->rebuildHistory();
}

QCoro::Task<void> FinancePageState::reloadAfterSave() {
  QPointer<FinancePageState> self(this);
  // The settings come first, then the dashboard; self is checked between the two, since the page
  // may be destroyed while the first await runs.
  co_await loadSettings();
  if (self) co_await self->loadDashboard();
}

void FinancePageState::rebuildHistory() {
  // Passes pointers to the page's own vectors, which live as long as the model because the model
  // is a member of the page.
  m_historyModel.reset(&m_transactions, m_historyError, &m_students, m_membersError);
  Q_EMIT historyChanged();
}

QVariantList FinancePageState::historyRows() const {
  // Empty while the history has failed, to match the error line the model shows.
  return m_historyError.isEmpty() ? finance::historyRows(m_transactions, m_students) : QVariantList();
}

QVariantList FinancePageState::memberRows() const {
  QVariantList rows;
  if (!m_membersError.isEmpty()) return rows;
  for (const models::Student& s : m_students)
    rows.append(QVariantMap{
        {QStringLiteral("id"), s.id}, {QStringLiteral("title"), s.fullName()}, {QStringLiteral("subtitle"), s.code}});
  return rows;
}

QVariantList FinancePageState::historyLines() const {
  QVariantList lines;
  // Includes the headings and the empty or error lines as well, not only the entries.
  for (int i = 0; i < m_historyModel.rowCount(); ++i) lines.append(m_historyModel.line(i));
  return lines;
}

void FinancePageState::showStudentDebts(const QString& studentId) { loadDebts(studentId); }

QCoro::Task<void> FinancePageState::loadDebts(QString studentId) {
  QPointer<FinancePageState> self(this);
  services::FinancialDebtService service(store());
  std::vector<models::FinancialDebt> debts;
  QString error;
  try {
    // The season is read when the tap happens, so editing the field later does not change this
    // read.
    debts = co_await service.getUnpaidDebts(m_club.id(), season(), studentId);
  } catch (...) {
    error = finance::failureText(std::current_exception());
  }
  if (!self) co_return;
  // No generation applies here: this holds whichever read ended last, while each tap still emits
  // the sheet of its own read.
  self->m_debts = debts;
  // Each tap's sheet shows what its own read brought.
  Q_EMIT self->debtsLoaded(error.isEmpty() ? finance::debtsSheet(debts) : finance::failedDebtsSheet(error));
}

}  // namespace pages
