#include "pages/finance/cotisations_page_state.h"

#include <QDate>
#include <QPointer>
#include <exception>

#include "models/french_months.h"
#include "models/text_rules.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/finance_page_format.h"
#include "platform/cloud/cloud_app.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace pages {

namespace cotisations {

using models::FinancialTransaction;
using models::FinancialTransactionType;

namespace {

// The training entries that pay for the month, by their reference.
template <typename Fn>
void forMonthEntries(const std::vector<FinancialTransaction>& entries, int month, int year, Fn fn) {
  const QString reference = models::monthReference(month, year);
  for (const FinancialTransaction& t : entries)
    if (t.type == FinancialTransactionType::training && t.reference == reference) fn(t);
}

}  // namespace

QSet<QString> paidMembers(const std::vector<FinancialTransaction>& entries, int month, int year) {
  QSet<QString> paid;
  forMonthEntries(entries, month, year, [&](const FinancialTransaction& t) { paid.insert(t.studentId); });
  return paid;
}

DuesFigures duesFigures(const std::vector<models::Student>& students, const std::vector<FinancialTransaction>& entries,
                        const std::optional<models::FinancialSettings>& settings, int month, int year) {
  const QSet<QString> paid = paidMembers(entries, month, year);
  DuesFigures f;
  f.members = static_cast<int>(students.size());
  for (const models::Student& s : students)
    if (paid.contains(s.id)) ++f.paid;
  f.unpaid = f.members - f.paid;
  f.expectedAmount = settings ? settings->trainingMonthlyAmount : 0;
  f.expectedTotal = f.expectedAmount * f.members;
  forMonthEntries(entries, month, year, [&](const FinancialTransaction& t) { f.collectedTotal += t.amount; });
  return f;
}

}  // namespace cotisations

CotisationsPageState::CotisationsPageState(QObject* parent) : QObject(parent), m_seasonText(finance::calendarSeason()) {
  const QDate today = QDate::currentDate();
  m_month = today.month();
  m_year = today.year();
  m_firstYear = m_year - 2;
  recompute();
}

void CotisationsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void CotisationsPageState::setSeasonText(const QString& text) {
  if (text == m_seasonText) return;
  m_seasonText = text;
  Q_EMIT seasonTextChanged();
}

QString CotisationsPageState::seasonHint() { return finance::calendarSeason(); }

QStringList CotisationsPageState::monthNames() {
  QStringList names;
  for (const QString& name : models::frenchMonthNames()) names << name;
  return names;
}

QStringList CotisationsPageState::yearLabels() const {
  QStringList years;
  for (int y = m_firstYear; y < m_firstYear + 5; ++y) years << QString::number(y);
  return years;
}

void CotisationsPageState::setMonthIndex(int index) { setPeriod(index + 1, m_year); }

int CotisationsPageState::yearIndex() const { return m_year - m_firstYear; }

void CotisationsPageState::setYearIndex(int index) {
  if (index < 0 || index >= 5) return;
  setPeriod(m_month, m_firstYear + index);
}

void CotisationsPageState::setPeriod(int month, int year) {
  if (month < 1 || month > 12 || (month == m_month && year == m_year)) return;
  m_month = month;
  m_year = year;
  Q_EMIT periodChanged();
  recompute();
}

QString CotisationsPageState::expectedTotalText() const { return finance::fcfa(m_figures.expectedTotal); }

QString CotisationsPageState::collectedTotalText() const { return finance::fcfa(m_figures.collectedTotal); }

QString CotisationsPageState::periodText() const { return models::monthReference(m_month, m_year); }

QString CotisationsPageState::headingText() const { return QStringLiteral("Cotisations de ") + periodText(); }

int CotisationsPageState::cardColumns(double available) { return finance::metricColumns(available); }

double CotisationsPageState::cardWidth(double available) { return finance::metricCardWidth(available); }

store::DocumentStore CotisationsPageState::store() const {
  return m_store ? *m_store : cloud::CloudApp::instance().firestore();
}

void CotisationsPageState::recompute() {
  m_figures = cotisations::duesFigures(m_students, m_entries, m_settings, m_month, m_year);
  const QSet<QString> paid = cotisations::paidMembers(m_entries, m_month, m_year);
  const QString amount = finance::fcfa(m_figures.expectedAmount);
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(m_students.size()));
  for (const models::Student& s : m_students) {
    const bool isPaid = paid.contains(s.id);
    rows.append(QVariantMap{
        {QStringLiteral("id"), s.id},
        {QStringLiteral("title"), s.fullName()},
        {QStringLiteral("subtitle"), s.code + QStringLiteral(" • ") +
                                         (isPaid ? QStringLiteral("Cotisation payée")
                                                 : QStringLiteral("Cotisation non payée"))},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("paid"), isPaid}});
  }
  const int lines = lineCount();
  m_rows = std::move(rows);
  Q_EMIT figuresChanged();
  if (lineCount() != lines) Q_EMIT lineCountChanged();
}

void CotisationsPageState::load() { loadData(); }

QCoro::Task<void> CotisationsPageState::loadData() {
  QPointer<CotisationsPageState> self(this);
  const int generation = ++m_generation;
  setLoadState(true, QString());

  const QString clubId = m_club.id();
  const QString season = models::text::trimmed(m_seasonText);
  const store::DocumentStore db = store();
  std::vector<models::Student> students;
  std::vector<models::FinancialTransaction> entries;
  std::optional<models::FinancialSettings> settings;
  std::exception_ptr failure;
  services::StudentService studentService(db);
  services::FinancialSettingsService settingsService(db);
  services::FinancialTransactionService journal(db);
  try {
    // The three reads start at once, each as its task is made.
    auto studentsRead = studentService.getStudents(clubId);
    auto settingsRead = settingsService.getOrCreateSettings(clubId);
    auto entriesRead = journal.getSeasonHistory(clubId, season);
    students = co_await studentsRead;
    settings = co_await settingsRead;
    entries = co_await entriesRead;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != self->m_generation) co_return;
  if (failure) {
    // What an earlier load brought stays, hidden behind the message.
    self->setLoadState(false, finance::failureText(failure));
    co_return;
  }
  std::erase_if(students, [](const models::Student& s) { return !s.active; });
  self->m_students = std::move(students);
  self->m_entries = std::move(entries);
  self->m_settings = std::move(settings);
  self->recompute();
  self->setLoadState(false, QString());
}

void CotisationsPageState::setLoadState(bool loading, const QString& error) {
  const int lines = lineCount();
  m_loading = loading;
  m_error = error;
  Q_EMIT stateChanged();
  if (lineCount() != lines) Q_EMIT lineCountChanged();
}

}  // namespace pages
