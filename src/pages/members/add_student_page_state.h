#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "models/student.h"
#include "platform/store/document_store.h"
#include "pages/components/club_value.h"
#include "pages/components/date_picker_state.h"
#include "pages/members/student_value.h"
#include "pages/components/session_access.h"

namespace pages {

// The member form, to create a member or edit one: fourteen texts, the birth date
// and the age rules it drives, the gender, the grade with its KUP or Dan, the
// optional photo, the field rules and the save.
class AddStudentPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club MEMBER m_club NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(pages::StudentValue student READ student WRITE setStudent NOTIFY modeChanged)
  Q_PROPERTY(bool editing READ editing NOTIFY modeChanged)
  Q_PROPERTY(QString firstName MEMBER m_firstName NOTIFY fieldsChanged)
  Q_PROPERTY(QString lastName MEMBER m_lastName NOTIFY fieldsChanged)
  Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
  Q_PROPERTY(QString address MEMBER m_address NOTIFY fieldsChanged)
  Q_PROPERTY(QString fatherName MEMBER m_fatherName NOTIFY fieldsChanged)
  Q_PROPERTY(QString motherName MEMBER m_motherName NOTIFY fieldsChanged)
  Q_PROPERTY(QString guardianName MEMBER m_guardianName NOTIFY fieldsChanged)
  Q_PROPERTY(QString guardianPhone MEMBER m_guardianPhone NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact1Name MEMBER m_contact1Name NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact1Relation MEMBER m_contact1Relation NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact1Phone MEMBER m_contact1Phone NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact2Name MEMBER m_contact2Name NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact2Relation MEMBER m_contact2Relation NOTIFY fieldsChanged)
  Q_PROPERTY(QString contact2Phone MEMBER m_contact2Phone NOTIFY fieldsChanged)
  Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY errorsChanged)
  Q_PROPERTY(QString guardianPhoneError READ guardianPhoneError NOTIFY errorsChanged)
  Q_PROPERTY(QString contact1PhoneError READ contact1PhoneError NOTIFY errorsChanged)
  Q_PROPERTY(QString contact2PhoneError READ contact2PhoneError NOTIFY errorsChanged)
  Q_PROPERTY(QStringList genders READ genders CONSTANT)
  Q_PROPERTY(int genderIndex READ genderIndex WRITE setGenderIndex NOTIFY gradeChanged)
  Q_PROPERTY(bool hasBirthDate READ hasBirthDate NOTIFY birthDateChanged)
  Q_PROPERTY(QString birthDateText READ birthDateText NOTIFY birthDateChanged)
  Q_PROPERTY(QString ageText READ ageText NOTIFY birthDateChanged)
  Q_PROPERTY(bool minor READ isMinor NOTIFY birthDateChanged)
  Q_PROPERTY(bool adult READ isAdult NOTIFY birthDateChanged)
  Q_PROPERTY(QString contactSectionTitle READ contactSectionTitle NOTIFY birthDateChanged)
  Q_PROPERTY(QString bannerText READ bannerText NOTIFY birthDateChanged)
  Q_PROPERTY(QStringList gradeItems READ gradeItems CONSTANT)
  Q_PROPERTY(int gradeIndex READ gradeIndex NOTIFY gradeChanged)
  Q_PROPERTY(QString dan READ danText NOTIFY gradeChanged)
  Q_PROPERTY(bool showDan READ showDan NOTIFY gradeChanged)
  Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
  Q_PROPERTY(QString photoSource READ photoSource NOTIFY photoChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(QString saveText READ saveText NOTIFY savingChanged)
  Q_PROPERTY(pages::DatePickerState* birthDatePicker READ birthDatePicker CONSTANT)

 public:
  explicit AddStudentPageState(QObject* parent = nullptr);

  QString clubName() const { return m_club.name(); }
  void setClub(const ClubValue& club) { m_club = club; Q_EMIT clubChanged(); }
  const StudentValue& student() const { return m_student; }
  // Edit mode for a member, with the form filled from it; an empty value is creation.
  void setStudent(const StudentValue& student);
  bool editing() const { return !m_student.isEmpty(); }

  const QString& lastNameError() const { return m_errors[0]; }
  const QString& firstNameError() const { return m_errors[1]; }
  const QString& phoneError() const { return m_errors[2]; }
  const QString& guardianPhoneError() const { return m_errors[3]; }
  const QString& contact1PhoneError() const { return m_errors[4]; }
  const QString& contact2PhoneError() const { return m_errors[5]; }

  static QStringList genders();
  int genderIndex() const { return genders().indexOf(m_gender); }
  void setGenderIndex(int index);
  const QString& gender() const { return m_gender; }

  bool hasBirthDate() const { return m_birthDate.has_value(); }
  const std::optional<QDate>& birthDate() const { return m_birthDate; }
  void setBirthDate(const QDate& date);
  void setToday(const QDate& today) { m_today = today; Q_EMIT birthDateChanged(); }
  QString birthDateText() const;
  QString ageText() const;
  std::optional<std::int64_t> calculatedAge() const;
  bool isMinor() const;
  bool isAdult() const;
  QString contactSectionTitle() const;
  QString bannerText() const;

  static QStringList gradeItems();
  int gradeIndex() const;
  const QString& grade() const { return m_grade; }
  const QString& kup() const { return m_kup; }
  const std::optional<QString>& danLevel() const { return m_dan; }
  QString danText() const { return m_dan.value_or(QString()); }
  bool showDan() const { return m_dan.has_value(); }

  bool hasPhoto() const { return m_photo.has_value(); }
  // The chosen photo as a round picture (transparent outside its circle), for the preview.
  QString photoSource() const;
  void setPhoto(std::optional<QByteArray> bytes);
  // The middle square of the picture in `bytes`, `size` pixels wide, cut to a circle, as a
  // data address; empty when the bytes are not a readable picture.
  static QString circularPreview(const QByteArray& bytes, int size);

  bool saving() const { return m_saving; }
  QString saveText() const;
  DatePickerState* birthDatePicker() const { return m_picker; }

  // The object name of the first field in error, in the form's order; empty when none.
  QString firstInvalidField() const;

  // The member's phone rule: required, then the number test.
  static QString phoneValidator(const QString& value, const QString& subject);
  // Optional; a filled number must pass the number test.
  static QString emergencyPhoneValidator(const QString& value);

  // A choice of the "Grade / Dan" list, by its position.
  Q_INVOKABLE void chooseGrade(int index);
  // Readies the birth-date picker: 1940 to today, opening ten years back.
  Q_INVOKABLE void selectBirthDate();
  Q_INVOKABLE void pickPhoto();
  Q_INVOKABLE void save();

 Q_SIGNALS:
  void clubChanged();
  void modeChanged();
  void fieldsChanged();
  void errorsChanged();
  void birthDateChanged();
  void gradeChanged();
  void photoChanged();
  void savingChanged();
  // A save stopped on its field checks: the view brings the first field in error
  // (by its object name, in the form's order) into sight and gives it the focus.
  void invalidField(const QString& fieldName);

 private:
  bool validateForm();
  models::Student buildStudent() const;
  void setSaving(bool saving);
  void showMessage(const QString& text, bool error = false);
  QCoro::Task<void> saveStudent();
  QCoro::Task<void> choosePhoto();
  store::DocumentStore store() const;

  ClubValue m_club;
  StudentValue m_student;
  QString m_firstName, m_lastName, m_phone, m_address, m_fatherName, m_motherName, m_guardianName, m_guardianPhone;
  QString m_contact1Name, m_contact1Relation, m_contact1Phone, m_contact2Name, m_contact2Relation, m_contact2Phone;
  QString m_errors[6];
  std::optional<QDate> m_birthDate;
  std::optional<QDate> m_today;
  QString m_gender = QStringLiteral("Masculin");
  QString m_grade = QStringLiteral("Blanche");
  QString m_selection = QStringLiteral("Blanche");
  QString m_kup = QStringLiteral("10e KUP");
  std::optional<QString> m_dan;
  std::optional<QByteArray> m_photo;
  QString m_photoPreview;
  bool m_saving = false;
  DatePickerState* m_picker;
};

}  // namespace pages
