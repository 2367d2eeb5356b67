/*
 * Records and shows a member's promotions. The free functions build the updated member, the
 * history record and the history cards. The page state reads the history under a generation
 * counter so that only the last load counts, and promote reads the member again, writes the new
 * grade, writes the record, then calls load. Awaited steps hold a QPointer, since the page may be
 * destroyed meanwhile.
 */
#include "pages/grades/grade_student_page_state.h"

#include <QPointer>
#include <exception>
#include <optional>

#include "models/belt_grades.h"
#include "pages/components/snackbar.h"
#include "pages/members/students_page_state.h"
#include "services/grade_service.h"
#include "services/student_service.h"

namespace pages {

namespace grades {

using models::GradeHistory;
using models::Student;

// The member is taken by value, so the caller's copy is untouched.
Student promotedMember(Student member, const GradeFormResult& answer) {
  member.grade = answer.grade;
  member.kup = answer.kup;
  member.dan = answer.dan;
  return member;
}

GradeHistory promotionRecord(const Student& before, const GradeFormResult& answer,
                             const models::LocalDateTime& createdAt, qint64 idMicros) {
  GradeHistory record;
  // The identifier is the decimal text of idMicros: 42 gives "42".
  record.id = QString::number(idMicros);
  record.clubId = before.clubId;
  record.studentId = before.id;
  record.previousGrade = before.grade;
  record.previousKup = before.kup;
  record.previousDan = before.dan;
  record.newGrade = answer.grade;
  record.newKup = answer.kup;
  record.newDan = answer.dan;
  record.date = answer.date;
  // An empty note leaves the record's note as default-constructed rather than set to empty text.
  if (!answer.note.isEmpty()) record.note = answer.note;
  record.createdAt = createdAt;
  return record;
}

QString tileValue(const QString& value) { return value.isEmpty() ? QStringLiteral("Non renseigné") : value; }

// One card per record, in the order given.
QVariantList historyRows(const std::vector<GradeHistory>& history) {
  const QString arrow = QStringLiteral(" → ");
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(history.size()));
  for (const GradeHistory& h : history)
    rows.append(QVariantMap{{QStringLiteral("title"), h.previousGrade + arrow + h.newGrade},
                            {QStringLiteral("subtitle"), h.previousKup + arrow + h.newKup},
                            {QStringLiteral("date"), models::formatDate(h.date)}});
  return rows;
}

}  // namespace grades

GradeStudentPageState::GradeStudentPageState(QObject* parent)
    : QObject(parent), m_form(new GradeFormDialogState(this)) {}

void GradeStudentPageState::setStudent(const StudentValue& student) {
  // Setting the same member again emits nothing.
  if (student.student() == m_student) return;
  m_student = student.student();
  Q_EMIT studentChanged();
}

QString GradeStudentPageState::gradeText() const { return models::gradeLabel(m_student.grade, m_student.dan); }

// Each load gets a new generation, so an earlier read that completes later is dropped.
void GradeStudentPageState::load() { readHistory(++m_generation); }

QCoro::Task<void> GradeStudentPageState::readHistory(int generation) {
  QPointer<GradeStudentPageState> self(this);
  std::optional<std::vector<models::GradeHistory>> history;
  std::exception_ptr failure;
  try {
    services::GradeService service = session().grades();
    history = co_await service.getStudentGradeHistory(m_club.id(), m_student.id);
  } catch (...) {
    failure = std::current_exception();
  }
  // Stops if the page was destroyed during the read or a newer load started.
  if (!self || generation != self->m_generation) co_return;
  if (history) {
    self->m_historyError.clear();
    self->m_history = std::move(*history);
  } else {
    // A history that could not be read is no member without promotions.
    self->m_historyError =
        QStringLiteral("Impossible de charger l’historique des grades : ") + members::errorText(failure);
    // The list is emptied as well, so no history is shown alongside the error.
    self->m_history.clear();
  }
  Q_EMIT self->historyChanged();
  // Loading turns false once, at the first read that completes; later reloads leave it as is.
  if (self->m_loading) {
    self->m_loading = false;
    Q_EMIT self->loadingChanged();
  }
}

void GradeStudentPageState::showGradeForm() {
  m_form->reset(m_student);
  Q_EMIT formRequested();
}

void GradeStudentPageState::validateForm() { promote(m_form->result()); }

QCoro::Task<void> GradeStudentPageState::promote(GradeFormResult answer) {
  QPointer<GradeStudentPageState> self(this);
  // Club and member are copied before the first await, since m_student may be replaced while this
  // runs.
  const QString clubId = m_club.id();
  const models::Student shown = m_student;
  try {
    // Kept for the record's moments: the record is written even if the page closes.
    const std::shared_ptr<services::Session> current = sharedSession();
    services::StudentService students = current->students();
    services::GradeService gradeService = current->grades();
    // Another officer may have edited the member since the list read it.
    const std::optional<models::Student> stored = co_await students.getStudent(clubId, shown.id);
    // If the page closed during the read, nothing is written.
    if (!self) co_return;
    // A member that is gone is written as shown, and the update reports it missing.
    const models::Student before = stored.value_or(shown);
    const models::Student promoted = grades::promotedMember(before, answer);
    // The record's creation time comes from the session's clock; the identifier below uses the
    // system clock.
    const models::LocalDateTime createdAt = current->now();
    co_await students.updateStudent(promoted);
    // The record is written even when the sheet closed meanwhile: the member already
    // carries the new grade.
    if (self) {
      self->m_student = promoted;
      Q_EMIT self->studentChanged();
    }
    // The identifier comes from the system clock, which moves on between two promotions.
    const models::LocalDateTime idTime = models::LocalDateTime::now();
    co_await gradeService.saveGradeHistory(
        grades::promotionRecord(before, answer, createdAt, idTime.toMicrosecondsSinceEpoch()));
    if (!self) co_return;
    // Reloads so that the new record appears.
    self->load();
    Snackbar::instance().show(QStringLiteral("Passage de grade enregistré."));
  } catch (...) {
    // A failure of any step, including those after the member was updated, is only reported, and
    // only while the page exists.
    if (self)
      Snackbar::instance().show(QStringLiteral("Erreur lors de l’enregistrement : ") +
                                members::errorText(std::current_exception()));
  }
}

}  // namespace pages
