/*
 * Drives the attendance page. It reads the club's members and builds the sheet's lines and default
 * statuses off the window's thread. It then reads the selected day's records over those defaults
 * and writes the day back in one batch. Statuses live in m_statuses, keyed by member id;
 * AttendanceRowsModel reads them through statusOf, so each change here is followed by refresh or
 * refreshAll. Each read and write is a coroutine that checks a QPointer once it resumes, and the
 * day and history reads also carry a generation so that only the newest answer is applied.
 */
#include "pages/attendance/attendance_page_state.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "models/belt_grades.h"
#include "pages/attendance/attendance_status.h"
#include "pages/components/snackbar.h"
#include "pages/members/students_page_state.h"
#include "platform/core/off_thread.h"
#include "services/attendance_service.h"
#include "services/student_service.h"

namespace pages {

namespace {

// These are the same green and red that statusColor gives to present and absent.
const QColor kSuccessColor(0x2E, 0x7D, 0x32);
const QColor kFailureColor(0xC6, 0x28, 0x28);

}  // namespace

// The rows model captures this object to ask it for statuses, and each day the picker accepts goes
// straight to setDate; the sheet opens on today's date.
AttendancePageState::AttendancePageState(QObject* parent)
    : QObject(parent),
      m_date(QDate::currentDate()),
      m_rows(new AttendanceRowsModel([this](const QString& id) { return statusOf(id); }, this)),
      m_picker(new DatePickerState(this)) {
  connect(m_picker, &DatePickerState::accepted, this, &AttendancePageState::setDate);
}

// Only records the club; nothing is read until load is called.
void AttendancePageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

QString AttendancePageState::dayFailureText() const {
  return QStringLiteral("Les présences du ") + dateText() + QStringLiteral(" n’ont pas pu être chargées.");
}

QString AttendancePageState::saveText() const {
  return m_saving ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer les présences");
}

QString AttendancePageState::dateText() const { return models::formatDate(m_date); }

// A member with no entry counts as present, which is what the sheet shows before the day's records
// arrive.
QString AttendancePageState::statusOf(const QString& studentId) const {
  return m_statuses.value(studentId, attendance::kPresent);
}

// Counts every held entry, which can include members read from the day's records but not listed,
// while total covers only the listed ones: three listed members all present plus a stored absent
// for an inactive member give present 3, absent 1, total 3. Statuses other than the three known
// ones are counted nowhere.
AttendancePageState::Counts AttendancePageState::countValues() const {
  Counts counts;
  for (const QString& status : m_statuses) {
    if (status == attendance::kPresent) {
      ++counts.present;
    } else if (status == attendance::kAbsent) {
      ++counts.absent;
    } else if (status == attendance::kLate) {
      ++counts.late;
    }
  }
  counts.total = listedCount();
  return counts;
}

QVariantList AttendancePageState::counts() const {
  const Counts counts = countValues();
  // The day's figures mean nothing until its records are in.
  const bool known = m_day == Day::Ready;
  // Until then the three status cards show a dash; the total card uses listedCount and shows at
  // once.
  const auto figure = [known](int value) { return known ? QString::number(value) : QStringLiteral("–"); };
  const auto card = [](const QString& label, const QString& value, const QString& icon, const QColor& color) {
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("color"), color}};
  };
  return {card(QStringLiteral("Présents"), figure(counts.present), QStringLiteral("check_circle"),
               attendance::statusColor(attendance::kPresent)),
          card(QStringLiteral("Absents"), figure(counts.absent), QStringLiteral("cancel"),
               attendance::statusColor(attendance::kAbsent)),
          card(QStringLiteral("Retards"), figure(counts.late), QStringLiteral("schedule"),
               attendance::statusColor(attendance::kLate)),
          card(QStringLiteral("Total"), QString::number(counts.total), QStringLiteral("groups"), QColor(0x15, 0x65, 0xC0))};
}

// readStudents is started and not awaited; it clears m_loading and goes on to loadDay by itself.
void AttendancePageState::load() {
  m_loading = true;
  Q_EMIT sheetChanged();
  readStudents(m_club.id());
}

QCoro::Task<void> AttendancePageState::readStudents(QString clubId) {
  // After each co_await the page may be gone, so every later access goes through self.
  QPointer<AttendancePageState> self(this);
  // The listed members, their lines and the day's defaults: for a large club, made
  // off the window's thread.
  struct Sheet {
    std::vector<models::Student> listed;
    AttendanceRowsModel::Lines lines;
    QHash<QString, QString> statuses;
  };
  std::optional<Sheet> sheet;
  std::exception_ptr failure;
  try {
    services::StudentService service = session().students();
    std::vector<models::Student> students = co_await service.getStudents(clubId);
    // Moved back, not copied out of a future: a copy would hold the window's thread.
    std::function<Sheet()> preparing = [students = std::move(students)]() mutable {
      Sheet made;
      std::vector<AttendanceRowsModel::Row> rows;
      for (models::Student& s : students) {
        // Inactive members get no line, no status and no place in m_listed.
        if (!s.active) continue;
        rows.push_back({s.id, s.fullName()});
        made.listed.push_back(std::move(s));
      }
      made.lines = AttendanceRowsModel::lines(std::move(rows));
      made.statuses = presentStatuses(made.listed);
      return made;
    };
    // The lambda owns the members and runs elsewhere; the finished sheet comes back by move.
    sheet = co_await platform::offThread(std::move(preparing));
  } catch (...) {
    failure = std::current_exception();
  }
  // A page destroyed during the read drops the result.
  if (!self) co_return;
  self->m_loading = false;
  if (!sheet) {
    // The sheet stays empty, with nothing to save, and says why: a read that failed
    // is no club without members.
    self->m_membersError = QStringLiteral("Impossible de charger les élèves : ") + members::errorText(failure);
    Q_EMIT self->sheetChanged();
    Q_EMIT self->countsChanged();
    co_return;
  }
  self->m_membersError.clear();
  // The new members, statuses and lines are swapped in together, so the rows model and m_statuses
  // always describe the same sheet; the old ones are kept so they can be released below.
  std::vector<models::Student> replaced = std::exchange(self->m_listed, std::move(sheet->listed));
  // From here on, setDate and reloadDay may read days.
  self->m_membersRead = true;
  QHash<QString, QString> replacedStatuses = std::exchange(self->m_statuses, std::move(sheet->statuses));
  AttendanceRowsModel::Lines replacedLines = self->m_rows->setLines(std::move(sheet->lines));
  // What the last sheet held is freed off the window's thread too.
  static_cast<void>(QtConcurrent::run(
      [a = std::move(replaced), b = std::move(replacedStatuses), c = std::move(replacedLines)] {}));
  // The new statuses are all present; loadDay now lays the selected day's records over them.
  self->loadDay();
}

QHash<QString, QString> AttendancePageState::presentStatuses(const std::vector<models::Student>& listed) {
  QHash<QString, QString> statuses;
  statuses.reserve(static_cast<qsizetype>(listed.size()));
  for (const models::Student& s : listed) statuses.insert(s.id, attendance::kPresent);
  return statuses;
}

void AttendancePageState::resetStatuses() {
  // Entries of another day, listed or not, have nothing to say about this one.
  m_statuses = presentStatuses(m_listed);
}

void AttendancePageState::loadDay() {
  // The generation lets readDay drop a stale answer: choosing one day starts generation 1,
  // choosing another before it answers makes it 2, and the first reply, still carrying 1, is
  // ignored.
  const int generation = ++m_dayGeneration;
  m_day = Day::Loading;
  Q_EMIT sheetChanged();
  Q_EMIT countsChanged();
  // The club and day key are taken now, so a later date change can't alter what this read asks
  // for.
  readDay(m_club.id(), attendance::dayKey(m_date), generation);
}

QCoro::Task<void> AttendancePageState::readDay(QString clubId, QString dayKey, int generation) {
  QPointer<AttendancePageState> self(this);
  std::vector<models::AttendanceRecord> records;
  std::exception_ptr failure;
  try {
    services::AttendanceService service = session().attendance();
    records = co_await service.getAttendanceByDate(clubId, dayKey);
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the day shown now: a read overtaken by another date change says nothing.
  if (!self || generation != self->m_dayGeneration) co_return;
  // A failed day leaves canEdit false, so the defaults can't be saved over stored records;
  // reloadDay can try again.
  if (failure) {
    self->m_day = Day::Failed;
    Q_EMIT self->sheetChanged();
    Q_EMIT self->countsChanged();
    Snackbar::instance().show(QStringLiteral("Impossible de charger les présences du jour : ") +
                                  members::errorText(failure),
                              kFailureColor);
    co_return;
  }
  // Stored records replace the present defaults; a record for a member who isn't listed is kept as
  // well and shows only in the counts.
  for (const models::AttendanceRecord& record : records) self->m_statuses.insert(record.studentId, record.status);
  self->m_day = Day::Ready;
  self->m_rows->refreshAll();
  Q_EMIT self->sheetChanged();
  Q_EMIT self->countsChanged();
}

// The picker opens on the current day, bounded by the two fixed days passed here.
void AttendancePageState::selectDate() { m_picker->setUp(QDate(2020, 1, 1), m_date, QDate(2100, 1, 1)); }

void AttendancePageState::setDate(const QDate& date) {
  // A day the picker could not produce is ignored.
  if (!date.isValid()) return;
  // The same day again keeps what the officer has changed on it.
  if (date == m_date && m_day == Day::Ready) return;
  m_date = date;
  // The old day's statuses are dropped before anything is read, so none of them carry over to the
  // new day.
  resetStatuses();
  m_rows->refreshAll();
  // Without members there is no day to read yet; readStudents will call loadDay, which picks up
  // m_date at that time.
  if (m_loading || !m_membersRead) {
    Q_EMIT sheetChanged();
    Q_EMIT countsChanged();
    return;
  }
  loadDay();
}

void AttendancePageState::reloadDay() {
  // Ignored before the members are in and while a day read is still running, so a second tap
  // doesn't start another read.
  if (m_loading || !m_membersRead || m_day == Day::Loading) return;
  resetStatuses();
  loadDay();
}

void AttendancePageState::setAll(const QString& status) {
  if (!canEdit()) return;
  // Only listed members are overwritten; entries for unlisted members stay and are still counted.
  for (const models::Student& s : m_listed) m_statuses.insert(s.id, status);
  m_rows->refreshAll();
  Q_EMIT countsChanged();
}

void AttendancePageState::setChoice(const QString& studentId, int choice) {
  // statusOfChoice gives empty text for any choice other than 0, 1 or 2, and indexOf gives -1 for
  // a member without a line; either case changes nothing.
  const QString status = attendance::statusOfChoice(choice);
  const int row = m_rows->indexOf(studentId);
  if (!canEdit() || status.isEmpty() || row < 0) return;
  m_statuses.insert(studentId, status);
  // Only that line is redrawn, so the list keeps its place.
  m_rows->refresh(row);
  Q_EMIT countsChanged();
}

void AttendancePageState::save() {
  // canSave needs a ready, editable day and no write in progress, so a double tap sends only one
  // batch.
  if (!canSave()) return;
  m_saving = true;
  Q_EMIT sheetChanged();
  std::vector<std::pair<QString, QString>> statuses;
  statuses.reserve(m_listed.size());
  // One pair for each listed member, taken through statusOf so a missing entry is saved as
  // present; entries for unlisted members are not sent.
  for (const models::Student& s : m_listed) statuses.emplace_back(s.id, statusOf(s.id));
  // The club and day key are fixed at the tap, so a date change during the write doesn't redirect
  // it.
  writeDay(m_club.id(), attendance::dayKey(m_date), std::move(statuses));
}

QCoro::Task<void> AttendancePageState::writeDay(QString clubId, QString dayKey,
                                                std::vector<std::pair<QString, QString>> statuses) {
  QPointer<AttendancePageState> self(this);
  std::exception_ptr failure;
  try {
    services::AttendanceService service = session().attendance();
    co_await service.saveAttendanceBatch(clubId, dayKey, std::move(statuses));
  } catch (...) {
    failure = std::current_exception();
  }
  // If the page is gone, no message shows and nothing is reset.
  if (!self) co_return;
  if (failure) {
    Snackbar::instance().show(QStringLiteral("Erreur lors de l’enregistrement : ") + members::errorText(failure),
                              kFailureColor);
  } else {
    Snackbar::instance().show(QStringLiteral("Présences enregistrées avec succès."), kSuccessColor,
                              Snackbar::kDefaultDurationMs);
  }
  // Cleared after success and after failure alike, which makes saving possible again.
  self->m_saving = false;
  Q_EMIT self->sheetChanged();
}

void AttendancePageState::showStudentHistory(const QString& studentId) {
  QString name;
  // The name stays empty for a member who is not listed, and the dialog title then carries no
  // name.
  for (const models::Student& s : m_listed)
    if (s.id == studentId) name = s.fullName();
  // Each tap takes a new generation; readHistory drops any answer that isn't the newest.
  readHistory(m_club.id(), studentId, name, ++m_historyGeneration);
}

QCoro::Task<void> AttendancePageState::readHistory(QString clubId, QString studentId, QString name, int generation) {
  QPointer<AttendancePageState> self(this);
  std::vector<models::AttendanceRecord> records;
  std::exception_ptr failure;
  try {
    services::AttendanceService service = session().attendance();
    records = co_await service.getAttendanceByStudent(clubId, studentId);
  } catch (...) {
    failure = std::current_exception();
  }
  // One dialog: the member tapped last.
  if (!self || generation != self->m_historyGeneration) co_return;
  if (failure) {
    Snackbar::instance().show(QStringLiteral("Impossible de charger l’historique : ") + members::errorText(failure),
                              kFailureColor);
    co_return;
  }
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(records.size()));
  // The lines keep the order in which the service returns the records.
  for (const models::AttendanceRecord& r : records)
    rows.append(QVariantMap{{QStringLiteral("icon"), attendance::statusIcon(r.status)},
                            {QStringLiteral("color"), attendance::statusColor(r.status)},
                            {QStringLiteral("label"), attendance::statusLabel(r.status)},
                            {QStringLiteral("date"), r.date}});
  Q_EMIT self->historyReady(QStringLiteral("Historique - ") + name, rows);
}

}  // namespace pages
