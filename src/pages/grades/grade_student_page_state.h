#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/grade_history.h"
#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/grades/grade_form_dialog_state.h"
#include "pages/members/student_value.h"
#include "pages/components/session_access.h"

namespace pages {

namespace grades {

// `member` with the answer's grade, KUP and Dan, every other field as it is.
models::Student promotedMember(models::Student member, const GradeFormResult& answer);
// The promotion of `before` (the member as stored just before the update), under the
// identifier `idMicros` (microseconds since the epoch, as decimal text).
models::GradeHistory promotionRecord(const models::Student& before, const GradeFormResult& answer,
                                     const models::LocalDateTime& createdAt, qint64 idMicros);
// The value an info tile shows: "Non renseigné" for an empty one.
QString tileValue(const QString& value);
// One card per promotion: { title: "Blanche → Jaune", subtitle: KUP before → after, date }.
QVariantList historyRows(const std::vector<models::GradeHistory>& history);

}  // namespace grades

// A member's grade sheet: the member's grade and KUP, the promotion history, and the
// recording of a promotion through the dialog's form.
class GradeStudentPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club MEMBER m_club NOTIFY clubChanged)
  Q_PROPERTY(pages::StudentValue student READ student WRITE setStudent NOTIFY studentChanged)
  Q_PROPERTY(QString fullName READ fullName NOTIFY studentChanged)
  Q_PROPERTY(QString code READ code NOTIFY studentChanged)
  Q_PROPERTY(QString gradeText READ gradeText NOTIFY studentChanged)
  Q_PROPERTY(QString kupText READ kupText NOTIFY studentChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY historyChanged)
  // Why the history could not be read; empty once it was. No history shows then.
  Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
  Q_PROPERTY(pages::GradeFormDialogState* form READ form CONSTANT)

 public:
  explicit GradeStudentPageState(QObject* parent = nullptr);

  StudentValue student() const { return StudentValue(m_student); }
  void setStudent(const StudentValue& student);
  const models::Student& member() const { return m_student; }
  QString fullName() const { return m_student.fullName(); }
  const QString& code() const { return m_student.code; }
  // The grade label, with the Dan of a black belt.
  QString gradeText() const;
  QString kupText() const { return grades::tileValue(m_student.kup); }
  bool loading() const { return m_loading; }
  const std::vector<models::GradeHistory>& history() const { return m_history; }
  QVariantList historyRows() const { return grades::historyRows(m_history); }
  const QString& historyError() const { return m_historyError; }
  GradeFormDialogState* form() const { return m_form; }

  // Reads the member's promotions; a failed read leaves the history as it was.
  Q_INVOKABLE void load();
  // "Nouveau passage": the form opens on the member's current grade and Dan.
  Q_INVOKABLE void showGradeForm();
  // "Valider": records the promotion the form holds.
  Q_INVOKABLE void validateForm();

  // Records a promotion: the member is read again so that what changed since the
  // list read it is kept, updated, then the promotion is written and the history
  // read again.
  QCoro::Task<void> promote(GradeFormResult answer);

 Q_SIGNALS:
  void clubChanged();
  void studentChanged();
  void loadingChanged();
  void historyChanged();
  void formRequested();

 private:
  QCoro::Task<void> readHistory(int generation);

  ClubValue m_club;
  models::Student m_student;
  bool m_loading = true;
  std::vector<models::GradeHistory> m_history;
  int m_generation = 0;
  QString m_historyError;
  GradeFormDialogState* m_form;
};

}  // namespace pages
