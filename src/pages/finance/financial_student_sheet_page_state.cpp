/*
 * Drives the member financial sheet page. load increments a generation counter and starts
 * loadData, which reads the members, the fee settings and two season journals at once. Only the
 * latest load stores its data and calls rebuild. rebuild recomputes the calculator from the
 * selected member and the stored data, then turns its output into the lists QML reads and emits
 * sheetChanged. savePdf and printSheet take a report snapshot from the calculator and start
 * asynchronous export tasks, which set the exporting flag and use a QPointer to check the page
 * still exists after awaiting.
 */
#include "pages/finance/financial_student_sheet_page_state.h"

#include <QPointer>
#include <exception>
#include <iterator>

#include "models/belt_grades.h"
#include "pages/components/snackbar.h"
#include "pages/finance/financial_student_sheet_document.h"
#include "pages/finance/financial_student_sheet_texts.h"
#include "pages/members/students_page_state.h"
#include "platform/system/system_services.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace pages {

using Calculator = models::FinancialReportCalculator;

namespace {

// Pairs each row with the color of its last cell, which is the status column in both the situation
// rows and the month rows.
QVariantList statusRows(const QList<QStringList>& rows) {
  QVariantList out;
  out.reserve(rows.size());
  for (const QStringList& cells : rows)
    out.append(QVariantMap{{QStringLiteral("cells"), cells},
                           {QStringLiteral("statusColor"), sheet::statusColor(cells.constLast())}});
  return out;
}

QVariantMap card(const QString& title, const QString& value) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("value"), value}};
}

}  // namespace

// Starts on the calculator's current season and counts it as already loaded, so the first figures
// carry that label. m_figures begins with no member, no settings and no transactions. The choices
// model shows each member as "name • code" and is parented to this object.
FinancialStudentSheetPageState::FinancialStudentSheetPageState(QObject* parent)
    : QObject(parent),
      m_seasons(Calculator::seasons()),
      m_selectedSeason(Calculator::currentSeason()),
      m_loadedSeason(m_selectedSeason),
      m_figures(std::nullopt, m_selectedSeason, std::nullopt, {}),
      m_studentOptions(new StudentChoicesModel(
          [](const models::Student& s) { return s.fullName() + QStringLiteral(" • ") + s.code; }, this)) {}

// Only stores the club and notifies. Reading the new club's data waits for the next load.
void FinancialStudentSheetPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

// The same constants as the PDF tables, so the on-screen columns match the document.
QStringList FinancialStudentSheetPageState::situationHeaders() const { return sheet::kSituationHeaders; }
QStringList FinancialStudentSheetPageState::monthHeaders() const { return sheet::kMonthHeaders; }
QStringList FinancialStudentSheetPageState::historyHeaders() const { return sheet::kHistoryHeaders; }

// Looks the member up by identifier instead of keeping a position. After a reload that reorders or
// drops members, the index either stays correct or becomes -1.
int FinancialStudentSheetPageState::selectedStudentIndex() const {
  if (!m_selectedStudent) return -1;
  for (std::size_t i = 0; i < m_students.size(); ++i)
    if (m_students[i].id == m_selectedStudent->id) return static_cast<int>(i);
  return -1;
}

void FinancialStudentSheetPageState::setLoading(bool loading) {
  if (loading == m_loading) return;
  m_loading = loading;
  Q_EMIT loadingChanged();
}

// Also emits canExportChanged, because canExport depends on m_exporting.
void FinancialStudentSheetPageState::setExporting(bool exporting) {
  if (exporting == m_exporting) return;
  m_exporting = exporting;
  Q_EMIT exportingChanged();
  Q_EMIT canExportChanged();
}

// Each load takes a new generation number that later loads make stale. loading is set here and
// cleared only by the load that is still the latest.
void FinancialStudentSheetPageState::load() {
  setLoading(true);
  loadData(m_club.id(), m_selectedSeason, ++m_generation);
}

// The arguments are taken by value so they live in the coroutine frame across suspensions. self
// becomes null if the page is destroyed while a read is awaited.
QCoro::Task<void> FinancialStudentSheetPageState::loadData(QString clubId, QString season, int generation) {
  QPointer<FinancialStudentSheetPageState> self(this);
  std::vector<models::Student> students;
  std::optional<models::FinancialSettings> settings;
  std::vector<models::FinancialTransaction> transactions;
  std::exception_ptr failure;
  try {
    // The service handles are obtained inside the try, so anything they throw is reported like a
    // failed read.
    services::StudentService studentService = session().students();
    services::FinancialSettingsService settingsService = session().financialSettings();
    services::FinancialTransactionService journal = session().financialTransactions();
    // Started together (a task runs from the moment it is made), then awaited.
    auto studentsRead = studentService.getStudents(clubId);
    auto settingsRead = settingsService.getOrCreateSettings(clubId);
    // The season's own key and the next one's: see Calculator::journalSeasons.
    const QStringList stamps = Calculator::journalSeasons(season);
    auto journalRead = journal.getSeasonHistory(clubId, stamps[0]);
    auto nextJournalRead = journal.getSeasonHistory(clubId, stamps[1]);
    // The four reads are already running. They are awaited in a fixed order, and the first
    // exception jumps to the catch, so the later results are not used.
    students = co_await std::move(studentsRead);
    settings = co_await std::move(settingsRead);
    transactions = co_await std::move(journalRead);
    std::vector<models::FinancialTransaction> next = co_await std::move(nextJournalRead);
    // The next key's entries are appended after the season's own, so m_transactions holds both
    // journals in that order.
    transactions.insert(transactions.end(), std::make_move_iterator(next.begin()),
                        std::make_move_iterator(next.end()));
  } catch (...) {
    // Kept until after the generation check, so a failed load that a newer one overtook shows no
    // message.
    failure = std::current_exception();
  }
  // The last load started wins; one it overtook changes nothing.
  if (!self || generation != self->m_generation) co_return;
  // On failure, the previous members, settings, journal and m_loadedSeason all stay, even though
  // m_selectedSeason may already name the new season.
  if (failure) {
    self->setLoading(false);
    Snackbar::instance().show(QStringLiteral("Impossible de charger le suivi financier : ") +
                              members::errorText(failure));
    co_return;
  }
  // Only active members, sorted by the models helpers, reach the list and the choices model.
  students = models::activeMembers(std::move(students));
  models::sortMembers(students);
  self->m_students = std::move(students);
  self->m_settings = std::move(settings);
  self->m_transactions = std::move(transactions);
  self->m_loadedSeason = season;
  // The selection is found again by identifier in the new list, so it holds the fresh copy. A
  // member who is no longer active is deselected, which empties the sheet and turns off export.
  if (self->m_selectedStudent) {
    const QString id = self->m_selectedStudent->id;
    self->m_selectedStudent.reset();
    for (const models::Student& s : self->m_students)
      if (s.id == id) {
        self->m_selectedStudent = s;
        break;
      }
  }
  // The model is given a pointer to m_students, reset only after that vector has been replaced.
  self->m_studentOptions->reset(&self->m_students);
  Q_EMIT self->studentsChanged();
  // The sheet is rebuilt before loading is cleared, so QML never sees a finished load with stale
  // rows.
  self->rebuild();
  self->setLoading(false);
}

// The new season is stored and announced before it is read. If the read fails, the selector shows
// it while the figures keep m_loadedSeason.
void FinancialStudentSheetPageState::selectSeason(const QString& season) {
  if (season == m_selectedSeason) return;
  m_selectedSeason = season;
  Q_EMIT selectedSeasonChanged();
  load();
}

// An unknown id does nothing. Selecting the same member again still rebuilds.
void FinancialStudentSheetPageState::selectStudent(const QString& id) {
  for (const models::Student& s : m_students) {
    if (s.id != id) continue;
    m_selectedStudent = s;
    rebuild();
    return;
  }
}

void FinancialStudentSheetPageState::rebuild() {
  // The figures belong to the season whose journal is loaded: after a failed change
  // of season they, and a document printed from them, still name the one read before.
  m_figures = Calculator(m_selectedStudent, m_loadedSeason, m_settings, m_transactions);
  // Without a member, the identity lines and cards stay empty, while the tables below are still
  // rebuilt from the calculator.
  m_identityLines.clear();
  m_summaryCards.clear();
  if (const std::optional<models::Student>& s = m_selectedStudent) {
    m_identityLines = {QStringLiteral("Nom : ") + s->fullName(),     QStringLiteral("Matricule : ") + s->code,
                       QStringLiteral("Grade : ") + s->grade,        QStringLiteral("KUP : ") + s->kup,
                       QStringLiteral("DAN : ") + sheet::danText(*s), QStringLiteral("Saison : ") + m_loadedSeason};
    // Four cards, the last combining the paid and unpaid month counts. Partial months are left out
    // here, unlike in the PDF summary.
    m_summaryCards = {
        card(QStringLiteral("Total dû calculable"), sheet::amountText(m_figures.totalDue())),
        card(QStringLiteral("Total payé"), sheet::amountText(m_figures.totalPaidForStudent())),
        card(QStringLiteral("Total restant"), sheet::amountText(m_figures.totalRemaining())),
        card(QStringLiteral("Mois payés / non payés"),
             QString::number(m_figures.paidMonths()) + QStringLiteral(" / ") + QString::number(m_figures.unpaidMonths())),
    };
  }
  m_situationRows = statusRows(sheet::situationRows(m_figures.situations()));
  m_monthRows = statusRows(sheet::monthRows(m_figures.trainingMonths()));
  m_historyRows.clear();
  // History rows carry no status color, only their cells.
  for (const QStringList& cells : sheet::historyRows(m_figures.studentTransactions()))
    m_historyRows.append(QVariantMap{{QStringLiteral("cells"), cells}});
  Q_EMIT sheetChanged();
  Q_EMIT canExportChanged();
}

std::optional<models::FinancialReport> FinancialStudentSheetPageState::buildReport() {
  // The calculator gives no report when no member is selected, and only then is the message shown.
  std::optional<models::FinancialReport> report = m_figures.buildReport(m_club.name());
  if (!report) Snackbar::instance().show(QStringLiteral("Veuillez sélectionner un élève."));
  return report;
}

// Card widths leave 16 pixels per gap. For example, 1200 gives (1200 − 48) / 4 = 288 with three
// gaps, 800 gives (800 − 16) / 2 = 392 with one gap, and 600 gives 600. Exactly 1000 already fits
// four cards, and exactly 700 fits two.
qreal FinancialStudentSheetPageState::summaryCardWidth(qreal available) {
  if (available >= 1000) return (available - 48) / 4;
  if (available >= 700) return (available - 16) / 2;
  return available;
}

void FinancialStudentSheetPageState::savePdf() {
  // The save task is started but not awaited, so this returns at once and the task reports its own
  // outcome.
  if (std::optional<models::FinancialReport> report = buildReport()) saveDocument(std::move(*report));
}

void FinancialStudentSheetPageState::printSheet() {
  if (std::optional<models::FinancialReport> report = buildReport()) printDocument(std::move(*report));
}

// The report is taken by value, so it lives in the coroutine frame. The PDF bytes are built before
// the dialog opens, so a layout error is reported before the user is asked for a path.
QCoro::Task<void> FinancialStudentSheetPageState::saveDocument(models::FinancialReport report) {
  QPointer<FinancialStudentSheetPageState> self(this);
  setExporting(true);
  try {
    const QByteArray bytes = sheet::buildPdf(report);
    const auto dialog = platform::system::SystemServices::saveFileDialog();
    const std::optional<QString> path = co_await dialog->getSavePath(
        {QStringLiteral("Document PDF"), QStringLiteral("pdf")}, sheet::fileName(report.student));
    // Only a file actually written is a success; a cancelled dialog says nothing.
    if (path) {
      platform::system::SystemServices::fileWriter()->writeFile(*path, bytes);
      // The Snackbar is a singleton, but the message is skipped if the page is gone by the time
      // the dialog returns.
      if (self) Snackbar::instance().show(QStringLiteral("Fiche enregistrée : ") + *path);
    }
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Erreur lors de l’enregistrement du PDF : ") +
                                members::errorText(std::current_exception()));
  }
  // Reached after success, a cancelled dialog or an error alike, so exporting is always cleared
  // while the page exists.
  if (self) self->setExporting(false);
}

QCoro::Task<void> FinancialStudentSheetPageState::printDocument(models::FinancialReport report) {
  QPointer<FinancialStudentSheetPageState> self(this);
  setExporting(true);
  try {
    // The same layout as the saved PDF, passed to the print service with the file name as the job
    // title.
    const pdf::LaidOutDocument document = sheet::sheetDocument(report);
    co_await platform::system::SystemServices::printService()->printDocument(sheet::fileName(report.student),
                                                                               document);
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Erreur lors de l’impression : ") +
                                members::errorText(std::current_exception()));
  }
  if (self) self->setExporting(false);
}

}  // namespace pages
