#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "models/local_date_time.h"
#include "models/student.h"
#include "pages/components/date_picker_state.h"

namespace pages {

// The promotion dialog's answer.
struct GradeFormResult {
  QString grade;
  QString kup;
  // None for a colour grade, or for a black belt whose Dan was not chosen.
  std::optional<QString> dan;
  models::LocalDateTime date;
  // Trimmed; possibly empty.
  QString note;
};

namespace grades {

// The promotion form's choice ("1" to "10") for a stored Dan of either form ("3" or
// "3e Dan"); none for anything else.
std::optional<QString> promotionDanChoice(const std::optional<QString>& dan);

}  // namespace grades

// The promotion dialog: the grade chosen with its KUP, the Dan of a black belt, the
// promotion date with its calendar, and the note.
class GradeFormDialogState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList grades READ grades CONSTANT)
  Q_PROPERTY(QStringList danLabels READ danLabels CONSTANT)
  Q_PROPERTY(int gradeIndex READ gradeIndex NOTIFY choiceChanged)
  Q_PROPERTY(QString kup READ kup NOTIFY choiceChanged)
  Q_PROPERTY(bool showDan READ showDan NOTIFY choiceChanged)
  Q_PROPERTY(int danIndex READ danIndex NOTIFY choiceChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
  Q_PROPERTY(pages::DatePickerState* datePicker READ datePicker CONSTANT)

 public:
  explicit GradeFormDialogState(QObject* parent = nullptr);

  static const QStringList& grades();
  // "1er DAN", "2e DAN" ... "10e DAN".
  static const QStringList& danLabels();

  // Opens on the member's grade and Dan (white belt for a grade outside the eleven),
  // the promotion dated `now`, and no note.
  void reset(const models::Student& member, const models::LocalDateTime& now = models::LocalDateTime::now());

  int gradeIndex() const { return static_cast<int>(grades().indexOf(m_grade)); }
  const QString& grade() const { return m_grade; }
  const QString& kup() const { return m_kup; }
  bool showDan() const;
  // -1 while no Dan is chosen.
  int danIndex() const;
  const std::optional<QString>& dan() const { return m_dan; }
  const models::LocalDateTime& date() const { return m_date; }
  QString dateText() const;
  const QString& note() const { return m_note; }
  void setNote(const QString& note);
  DatePickerState* datePicker() const { return m_picker; }

  // A grade of the list, by position: its KUP, and no Dan unless it is the black belt.
  Q_INVOKABLE void chooseGrade(int index);
  Q_INVOKABLE void chooseDan(int index);
  // Sets the calendar up: 2000-01-01 to today, on the promotion date.
  Q_INVOKABLE void selectDate();

  GradeFormResult result() const;

 Q_SIGNALS:
  void choiceChanged();
  void dateChanged();
  void noteChanged();

 private:
  void setChoice(const QString& grade, const std::optional<QString>& dan);
  void setDate(const QDate& date);

  QString m_grade;
  QString m_kup;
  std::optional<QString> m_dan;
  models::LocalDateTime m_date;
  QString m_note;
  DatePickerState* m_picker;
};

}  // namespace pages
