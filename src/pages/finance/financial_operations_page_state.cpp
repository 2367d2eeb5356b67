/*
 * Drives the operations journal page. load starts readJournal with a new generation. readJournal
 * reads the history and the members, indexes them off the window's thread, and installs the result
 * only if no newer load has started since. Each filter setter stores its value, emits
 * filtersChanged and refilters, passing the new positions and their total to the model through
 * showListed. A deletion goes to the service first, then removes the entry from the loaded
 * journal.
 */
#include "pages/finance/financial_operations_page_state.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "models/user_role.h"
#include "pages/components/snackbar.h"
#include "pages/finance/calendar_season.h"
#include "pages/members/students_page_state.h"
#include "pages/statistics/statistics_figures.h"
#include "platform/core/off_thread.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace pages {

FinancialOperationsPageState::FinancialOperationsPageState(QObject* parent) : QObject(parent) {
  // The page opens on the current calendar year's season.
  m_filters.season = finance::calendarSeason();
}

void FinancialOperationsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void FinancialOperationsPageState::setRole(int role) {
  if (role == m_role) return;
  m_role = role;
  Q_EMIT roleChanged();
}

bool FinancialOperationsPageState::canDelete() const {
  // m_role starts at -1, so deletion stays off until a role is set.
  return m_role == static_cast<int>(models::UserRole::president);
}

void FinancialOperationsPageState::setSearchText(const QString& text) {
  if (text == m_filters.search) return;
  m_filters.search = text;
  Q_EMIT filtersChanged();
  refilter();
}

void FinancialOperationsPageState::setSeasonText(const QString& text) {
  if (text == m_filters.season) return;
  m_filters.season = text;
  Q_EMIT filtersChanged();
  refilter();
}

int FinancialOperationsPageState::typeIndex() const {
  // No kind gives 0; a kind whose enum value is 2 gives 3.
  return m_filters.type ? static_cast<int>(*m_filters.type) + 1 : 0;
}

void FinancialOperationsPageState::setTypeIndex(int index) {
  // Accepts 0 up to the number of kinds; out-of-range or unchanged indexes are ignored with no
  // signal.
  if (index < 0 || index > static_cast<int>(models::kFinancialTransactionTypes.size()) || index == typeIndex()) return;
  m_filters.type = index == 0 ? std::nullopt
                              : std::optional(models::kFinancialTransactionTypes[static_cast<std::size_t>(index - 1)]);
  Q_EMIT filtersChanged();
  refilter();
}

void FinancialOperationsPageState::clearFilters() {
  m_filters = {};
  Q_EMIT filtersChanged();
  refilter();
}

void FinancialOperationsPageState::refilter() {
  std::vector<std::size_t> listed = m_journal.filter(m_filters);
  const std::int64_t total = m_journal.totalOf(listed);
  showListed(std::move(listed), total);
}

void FinancialOperationsPageState::showListed(std::vector<std::size_t> listed, std::int64_t total) {
  m_listed = std::move(listed);
  m_listedTotal = total;
  // The model keeps a pointer to m_journal and a copy of the positions, so it must be reset
  // whenever m_journal is replaced.
  m_model.reset(&m_journal, m_listed);
  Q_EMIT listChanged();
}

void FinancialOperationsPageState::load() {
  m_loading = true;
  m_error.clear();
  Q_EMIT loadingChanged();
  // Each load gets a higher generation; a read that finishes after a newer one has started is
  // dropped.
  readJournal(m_club.id(), ++m_generation);
}

QCoro::Task<void> FinancialOperationsPageState::readJournal(QString clubId, int generation) {
  QPointer<FinancialOperationsPageState> self(this);
  services::FinancialTransactionService journalService = session().financialTransactions();
  services::StudentService studentService = session().students();
  // Both reads run together; each is awaited, so that neither outlives its service.
  QCoro::Task<std::vector<models::FinancialTransaction>> history = journalService.getHistory(clubId);
  QCoro::Task<std::vector<models::Student>> roster = studentService.getStudents(clubId);
  std::vector<models::FinancialTransaction> entries;
  std::vector<models::Student> students;
  std::exception_ptr failure;
  try {
    entries = co_await history;
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    students = co_await roster;
  } catch (...) {
    // When both reads fail, the history's error is the one reported.
    if (!failure) failure = std::current_exception();
  }
  // Checked only after both tasks are awaited, so neither is abandoned mid-run.
  if (!self || generation != self->m_generation) co_return;
  if (failure) {
    self->m_loading = false;
    self->m_error = QStringLiteral("Impossible de charger les opérations : ") + members::errorText(failure);
    Q_EMIT self->loadingChanged();
    co_return;
  }
  // Indexing a long journal for the search, and its first filtering and total, take
  // a moment: they run off the window's thread, and so does freeing the journal it
  // replaces.
  struct Indexed {
    operations::Journal journal;
    operations::Filters filters;
    std::vector<std::size_t> listed;
    std::int64_t listedTotal = 0;
  };
  // The result is moved back, not copied: a copy of a long journal would hold the
  // window's thread as long as the indexing.
  std::function<Indexed()> index = [entries = std::move(entries), students = std::move(students),
                                    filters = m_filters]() mutable {
    Indexed out{operations::Journal(std::move(entries), students), filters, {}, 0};
    out.listed = out.journal.filter(out.filters);
    out.listedTotal = out.journal.totalOf(out.listed);
    return out;
  };
  Indexed indexed = co_await platform::offThread(std::move(index));
  if (!self || generation != self->m_generation) co_return;
  // The old journal is taken out rather than destroyed here, so it can be freed on the pool.
  operations::Journal replaced = std::exchange(self->m_journal, std::move(indexed.journal));
  // The list moves to the new journal before anything else hears of it; filters
  // changed meanwhile are applied again.
  if (indexed.filters == self->m_filters) {
    self->showListed(std::move(indexed.listed), indexed.listedTotal);
  } else {
    self->refilter();
  }
  static_cast<void>(QtConcurrent::run([replaced = std::move(replaced)] {}));
  self->m_loading = false;
  Q_EMIT self->loadingChanged();
}

QString FinancialOperationsPageState::deletionText(const QString& id) const {
  const std::optional<std::size_t> at = m_journal.positionOf(id);
  // An identifier not in the loaded journal gives an empty text.
  if (!at) return {};
  return QStringLiteral("Cette action supprimera l’opération de ") + m_journal.nameOf(*at) +
         QStringLiteral(" d’un montant de ") + operations::formatAmount(m_journal.entries()[*at].amount) +
         QStringLiteral(".\n\nCette action est irréversible.");
}

void FinancialOperationsPageState::deleteTransaction(const QString& id) {
  // Without the president role the call does nothing and shows nothing.
  if (!canDelete()) return;
  removeEntry(m_club.id(), id);
}

QCoro::Task<void> FinancialOperationsPageState::removeEntry(QString clubId, QString id) {
  QPointer<FinancialOperationsPageState> self(this);
  std::exception_ptr failure;
  try {
    services::FinancialTransactionService service = session().financialTransactions();
    co_await service.deleteTransaction(clubId, id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    Snackbar::instance().show(QStringLiteral("Échec de la suppression : ") + members::errorText(failure));
    co_return;
  }
  // The journal is not read again: the entry leaves the loaded list only.
  self->m_journal.remove(id);
  self->refilter();
  Snackbar::instance().show(QStringLiteral("Opération supprimée."), QColor(), 4000);
}

int FinancialOperationsPageState::totalColumns(double available) { return statistics::totalColumns(available); }

}  // namespace pages
