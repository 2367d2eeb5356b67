#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "pages/components/club_value.h"
#include "pages/members/student_value.h"

namespace pages {

// The member details dialog: the member's record in sections, and its document and
// messaging actions.
class StudentDetailsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club MEMBER m_club NOTIFY clubChanged)
  Q_PROPERTY(int role MEMBER m_role NOTIFY roleChanged)
  Q_PROPERTY(pages::StudentValue student READ student WRITE setStudent NOTIFY studentChanged)
  Q_PROPERTY(QString title READ title NOTIFY studentChanged)
  Q_PROPERTY(QString codeText READ codeText NOTIFY studentChanged)
  Q_PROPERTY(QString initial READ initial NOTIFY studentChanged)
  Q_PROPERTY(QString photo READ photo NOTIFY studentChanged)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY studentChanged)
  Q_PROPERTY(QVariantList contacts READ contacts NOTIFY studentChanged)
  Q_PROPERTY(QVariantList statusRows READ statusRows NOTIFY studentChanged)

 public:
  explicit StudentDetailsState(QObject* parent = nullptr) : QObject(parent) {}

  const StudentValue& student() const { return m_student; }
  void setStudent(const StudentValue& student);
  // The age is the one of the moment the member is shown.
  void setStudent(const StudentValue& student, const QDate& today);

  QString title() const { return m_student.fullName(); }
  QString codeText() const { return QStringLiteral("Matricule : ") + m_student.student().code; }
  QString initial() const;
  QString photo() const;
  // Identité, Coordonnées, Parents / tuteur, Grade et niveau technique: { title, icon, rows }.
  const QVariantList& sections() const { return m_sections; }
  // The two emergency contact boxes: { title, rows }.
  const QVariantList& contacts() const { return m_contacts; }
  const QVariantList& statusRows() const { return m_statusRows; }

  // The value as a row shows it: trimmed, "Non renseigné" when blank.
  static QString shownValue(const QString& value);

  Q_INVOKABLE void savePdf();
  Q_INVOKABLE void printSheet();
  Q_INVOKABLE void openWhatsApp();

 Q_SIGNALS:
  void clubChanged();
  void roleChanged();
  void studentChanged();

 private:
  QCoro::Task<void> saveSheet();
  QCoro::Task<void> printDocument();

  ClubValue m_club;
  int m_role = 0;
  StudentValue m_student;
  QVariantList m_sections;
  QVariantList m_contacts;
  QVariantList m_statusRows;
};

}  // namespace pages
