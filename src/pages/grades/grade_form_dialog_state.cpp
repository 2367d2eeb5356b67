/*
 * Holds the promotion dialog's form: a grade with the KUP and Dan that models::promotionChoice
 * derives for it, the promotion date fed by the owned DatePickerState, and a note. Each change of
 * grade or Dan goes through setChoice, so the three fields come from one promotionChoice call;
 * result() gathers them with the trimmed note.
 */
#include "pages/grades/grade_form_dialog_state.h"

#include "models/belt_grades.h"
#include "models/text_rules.h"

namespace pages {

namespace grades {

// A value already among the promotion values is returned as is; otherwise its position in
// danLevels picks the promotion value at the same position. No Dan, or a value in neither list,
// gives none.
std::optional<QString> promotionDanChoice(const std::optional<QString>& dan) {
  if (!dan) return std::nullopt;
  const QStringList& values = models::promotionDanValues();
  if (values.contains(*dan)) return *dan;
  const qsizetype level = models::danLevels().indexOf(*dan);
  if (level >= 0) return values[level];
  return std::nullopt;
}

}  // namespace grades

// The picker's accepted date becomes the promotion date; the form starts on the first grade,
// without a Dan.
GradeFormDialogState::GradeFormDialogState(QObject* parent) : QObject(parent), m_picker(new DatePickerState(this)) {
  connect(m_picker, &DatePickerState::accepted, this, &GradeFormDialogState::setDate);
  setChoice(models::kFirstGrade, std::nullopt);
  m_date = models::LocalDateTime::now();
}

const QStringList& GradeFormDialogState::grades() { return models::colourGrades(); }

// Built once, with one label per promotion value in the same order, so danIndex also indexes these
// labels.
const QStringList& GradeFormDialogState::danLabels() {
  static const QStringList labels = [] {
    QStringList list;
    for (const QString& value : models::promotionDanValues()) list << models::promotionDanText(value);
    return list;
  }();
  return labels;
}

void GradeFormDialogState::reset(const models::Student& member, const models::LocalDateTime& now) {
  if (grades().contains(member.grade)) {
    setChoice(member.grade, grades::promotionDanChoice(member.dan));
  } else {
    setChoice(models::kFirstGrade, std::nullopt);
  }
  m_date = now;
  // The date signal is emitted here directly, while setNote below emits noteChanged only if a note
  // was being typed.
  Q_EMIT dateChanged();
  setNote(QString());
}

bool GradeFormDialogState::showDan() const { return m_grade == models::kBlackBelt; }

int GradeFormDialogState::danIndex() const {
  return m_dan ? static_cast<int>(models::promotionDanValues().indexOf(*m_dan)) : -1;
}

QString GradeFormDialogState::dateText() const { return models::formatDate(m_date); }

void GradeFormDialogState::setNote(const QString& note) {
  if (note == m_note) return;
  m_note = note;
  Q_EMIT noteChanged();
}

// choiceChanged is emitted even when nothing changed.
void GradeFormDialogState::setChoice(const QString& grade, const std::optional<QString>& dan) {
  const models::GradeChoice choice = models::promotionChoice(grade, dan);
  m_grade = choice.grade;
  m_kup = choice.kup;
  m_dan = choice.dan;
  Q_EMIT choiceChanged();
}

void GradeFormDialogState::chooseGrade(int index) {
  if (index < 0 || index >= grades().size()) return;
  // The current Dan is passed on; promotionChoice decides what remains of it for the new grade.
  setChoice(grades()[index], m_dan);
}

void GradeFormDialogState::chooseDan(int index) {
  const QStringList& values = models::promotionDanValues();
  // Ignored while the grade is not the black belt, and for a position outside the values.
  if (!showDan() || index < 0 || index >= values.size()) return;
  setChoice(m_grade, values[index]);
}

void GradeFormDialogState::selectDate() {
  m_picker->setUp(QDate(2000, 1, 1), m_date.date(), QDate::currentDate());
}

void GradeFormDialogState::setDate(const QDate& date) {
  // The chosen day at midnight.
  m_date = models::LocalDateTime(QDateTime(date, QTime(0, 0)));
  Q_EMIT dateChanged();
}

GradeFormResult GradeFormDialogState::result() const {
  return {m_grade, m_kup, m_dan, m_date, models::text::trimmed(m_note)};
}

}  // namespace pages
