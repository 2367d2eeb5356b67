/*
 * Computes a club's monthly training dues for the cotisations page: which active members paid for
 * the chosen month, and the expected and collected totals. loadData reads the students, the
 * financial settings and the training journal of the typed season and the next one. indexEntries
 * then groups training entries by month reference, so recompute, run on each period change, looks
 * up a single month. m_lines receives the paid flags, and through resetLines the students and the
 * expected amount. The cotisations namespace computes the same figures directly from raw entries.
 */
#include "pages/finance/cotisations_page_state.h"

#include <QDate>
#include <QPointer>
#include <algorithm>
#include <exception>

#include "models/french_months.h"
#include "models/text_rules.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/finance_page_format.h"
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
  // A month is matched on its monthReference string and on the training type alone.
  const QString reference = models::monthReference(month, year);
  for (const FinancialTransaction& t : entries)
    if (t.type == FinancialTransactionType::training && t.reference == reference) fn(t);
}

}  // namespace

QSet<QString> paidMembers(const std::vector<FinancialTransaction>& entries, int month, int year) {
  QSet<QString> paid;
  // A member who paid twice for the month is counted once, because the result is a set.
  forMonthEntries(entries, month, year, [&](const FinancialTransaction& t) { paid.insert(t.studentId); });
  return paid;
}

std::optional<QString> nextSeason(const QString& season) {
  const qsizetype dash = season.indexOf(u'-');
  // A missing dash, or a dash in first place, gives no next season.
  if (dash <= 0) return std::nullopt;
  bool firstOk = false;
  bool secondOk = false;
  const int first = season.left(dash).toInt(&firstOk);
  const int second = season.mid(dash + 1).toInt(&secondOk);
  // Only plain digits: "+2026" or " 2026" name no season the payments stamp.
  const auto digits = [](QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  };
  if (!firstOk || !secondOk || !digits(QStringView(season).left(dash)) || !digits(QStringView(season).mid(dash + 1)))
    return std::nullopt;
  // Each half goes up by one independently, so "9-10" becomes "10-11".
  return QString::number(first + 1) + u'-' + QString::number(second + 1);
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
  // For example, a monthly amount of 5000 and 12 members give 60000. Without settings, both
  // figures are 0.
  f.expectedTotal = f.expectedAmount * f.members;
  forMonthEntries(entries, month, year, [&](const FinancialTransaction& t) { f.collectedTotal += t.amount; });
  return f;
}

}  // namespace cotisations

CotisationsPageState::CotisationsPageState(QObject* parent)
    : QObject(parent), m_seasonText(finance::calendarSeason()), m_lines(this) {
  const QDate today = QDate::currentDate();
  m_month = today.month();
  m_year = today.year();
  // The year choices run from two years before the current one to two after, so the current year
  // sits at index 2.
  m_firstYear = m_year - 2;
  // Figures start at zero, so the page has values before any load.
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

// Index 0 is January. setPeriod rejects anything outside months 1 to 12.
void CotisationsPageState::setMonthIndex(int index) { setPeriod(index + 1, m_year); }

int CotisationsPageState::yearIndex() const { return m_year - m_firstYear; }

void CotisationsPageState::setYearIndex(int index) {
  // Indexes outside the five labels are ignored, which keeps m_year within yearLabels.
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
  return session().store();
}

void CotisationsPageState::indexEntries() {
  // The index is rebuilt from scratch, so months from an earlier load do not linger.
  m_months.clear();
  for (const models::FinancialTransaction& t : m_entries) {
    if (t.type != models::FinancialTransactionType::training) continue;
    // The month's entry is created the first time its reference is seen. collected sums every
    // amount, including repeated payments.
    MonthPayers& month = m_months[t.reference];
    month.members.insert(t.studentId);
    month.collected += t.amount;
  }
}

void CotisationsPageState::recompute() {
  // The month's payers come from the entries indexed at load, not a pass over them.
  static const MonthPayers kNobody;
  const auto found = m_months.constFind(models::monthReference(m_month, m_year));
  const MonthPayers& month = found != m_months.cend() ? *found : kNobody;
  cotisations::DuesFigures f;
  f.members = static_cast<int>(m_students.size());
  // The paid flags follow the order of m_students, so flag i belongs to student i.
  std::vector<bool> paid(m_students.size(), false);
  for (std::size_t i = 0; i < m_students.size(); ++i) {
    if (month.members.contains(m_students[i].id)) {
      paid[i] = true;
      ++f.paid;
    }
  }
  f.unpaid = f.members - f.paid;
  f.expectedAmount = m_settings ? m_settings->trainingMonthlyAmount : 0;
  f.expectedTotal = f.expectedAmount * f.members;
  f.collectedTotal = month.collected;
  m_figures = f;
  m_paid = paid;
  // m_paid keeps a copy for resetLines, and the moved vector goes to the line model.
  m_lines.setPaid(std::move(paid));
  Q_EMIT figuresChanged();
}

void CotisationsPageState::resetLines() {
  const int lines = lineCount();
  m_lines.reset(&m_students, showContent(), m_paid, finance::fcfa(m_figures.expectedAmount));
  if (lineCount() != lines) Q_EMIT lineCountChanged();
}

void CotisationsPageState::load() { loadData(); }

QCoro::Task<void> CotisationsPageState::loadData() {
  QPointer<CotisationsPageState> self(this);
  // An earlier load that finishes after this one sees a different generation and discards its
  // data.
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
  // A month's fee is stamped with the season of the day it is recorded: December's,
  // paid in January, carries the next season's key. The season after the one typed
  // is read too, so that every payer of its months shows.
  const std::optional<QString> next = cotisations::nextSeason(season);
  // The reads start at once, each as its task is made; each is awaited to its end,
  // whichever fails, so that none outlives its service.
  auto studentsRead = studentService.getStudents(clubId);
  auto settingsRead = settingsService.getOrCreateSettings(clubId);
  auto entriesRead = journal.getSeasonHistory(clubId, season);
  std::optional<QCoro::Task<std::vector<models::FinancialTransaction>>> nextRead;
  if (next) nextRead.emplace(journal.getSeasonHistory(clubId, *next));
  // Only the first exception is kept for the message, and later ones are swallowed.
  const auto attempt = [&failure](auto& task, auto& into) -> QCoro::Task<void> {
    try {
      into = co_await task;
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<models::FinancialTransaction> nextEntries;
  co_await attempt(studentsRead, students);
  co_await attempt(settingsRead, settings);
  co_await attempt(entriesRead, entries);
  if (nextRead) co_await attempt(*nextRead, nextEntries);
  // Both seasons' entries go into one list. Indexing by month reference then puts a month's fee
  // recorded in the next season in the same month.
  entries.insert(entries.end(), std::make_move_iterator(nextEntries.begin()),
                 std::make_move_iterator(nextEntries.end()));
  // The page may be gone, or a newer load may have started, while the reads were awaited. In
  // either case nothing is written.
  if (!self || generation != self->m_generation) co_return;
  if (failure) {
    // What an earlier load brought stays, hidden behind the message.
    self->setLoadState(false, finance::failureText(failure));
    co_return;
  }
  // Inactive students are dropped here, so the member counts and lines cover active members only.
  std::erase_if(students, [](const models::Student& s) { return !s.active; });
  self->m_students = std::move(students);
  self->m_entries = std::move(entries);
  self->m_settings = std::move(settings);
  // The order matters. m_months must be indexed before recompute reads it, and recompute must fill
  // m_paid and m_figures before resetLines passes them on.
  self->indexEntries();
  self->m_loading = false;
  self->m_error.clear();
  self->recompute();
  self->resetLines();
  Q_EMIT self->stateChanged();
}

// Called with an empty error when a load starts, and with the message when it fails. The lines are
// rebuilt for the new state each time.
void CotisationsPageState::setLoadState(bool loading, const QString& error) {
  m_loading = loading;
  m_error = error;
  resetLines();
  Q_EMIT stateChanged();
}

}  // namespace pages
