/*
 * Holds the state behind the form that creates a secretary or treasurer account for one club: the
 * role, the club, five text fields bound from QML, one error message per field, a busy flag and
 * whether each password field is masked. The five text fields are plain MEMBER properties that
 * share fieldsChanged, while the five messages live in one array read through accessors with fixed
 * indices and share errorsChanged. create() is the entry point for submission, with validateForm,
 * setBusy and the runCreation coroutine as the private steps behind it. Both masking flags share
 * hiddenChanged.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "models/user_role.h"
#include "pages/components/club_value.h"
#include "pages/components/session_access.h"

namespace pages {

// The secretary's and the treasurer's account form: five fields, their messages,
// the busy flag and the creation. The two forms differ by their role only.
class OfficerFormState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Role role READ role WRITE setRole NOTIFY roleChanged)
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(QString displayName MEMBER m_displayName NOTIFY fieldsChanged)
  Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
  Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
  Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
  Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY fieldsChanged)
  Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY errorsChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY hiddenChanged)
  Q_PROPERTY(bool confirmationHidden READ confirmationHidden NOTIFY hiddenChanged)

 public:
  // Picks which officer account the form creates; Q_ENUM makes the two values readable from QML.
  enum class Role { Secretary, Treasurer };
  Q_ENUM(Role)

  explicit OfficerFormState(QObject* parent = nullptr) : QObject(parent) {}

  Role role() const { return m_role; }
  void setRole(Role role);
  // The models::UserRole that goes with role(), since Role and models::UserRole are distinct enum
  // types.
  models::UserRole userRole() const;
  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  // Derived from the club, so it has no signal of its own and is re-read whenever clubChanged
  // fires.
  QString clubName() const { return m_club.name(); }

  // Sets all five text fields in one call, in the same order as their properties.
  void setFields(QString displayName, QString phone, QString email, QString password, QString confirmation);

  // The accessors read m_errors at fixed indices 0 to 4, in the order display name, phone, email,
  // password, confirmation.
  const QString& displayNameError() const { return m_errors[0]; }
  const QString& phoneError() const { return m_errors[1]; }
  const QString& emailError() const { return m_errors[2]; }
  const QString& passwordError() const { return m_errors[3]; }
  const QString& confirmationError() const { return m_errors[4]; }
  bool busy() const { return m_busy; }
  bool passwordHidden() const { return m_passwordHidden; }
  bool confirmationHidden() const { return m_confirmationHidden; }

  // Static, so QML can call these from a field's validator without any of the form's state.
  Q_INVOKABLE static QString validateName(const QVariant& value);
  Q_INVOKABLE static QString validatePhone(const QVariant& value);
  Q_INVOKABLE static QString validateEmail(const QVariant& value);
  // Not static, unlike the three above, so it can read the form's state.
  Q_INVOKABLE QString validatePassword(const QVariant& value) const;
  // Against the password field's current text, character for character.
  Q_INVOKABLE QString validateConfirmation(const QVariant& value) const;
  // Name and phone, then password and confirmation, share a row from this width on.
  Q_INVOKABLE static bool wideLayout(double available) { return available >= 900; }

  // Checks every field and, when they pass, creates the account; ignored while busy.
  Q_INVOKABLE void create();
  // Both toggles notify through the one hiddenChanged signal.
  Q_INVOKABLE void togglePasswordHidden();
  Q_INVOKABLE void toggleConfirmationHidden();

 Q_SIGNALS:
  void roleChanged();
  void clubChanged();
  void fieldsChanged();
  void errorsChanged();
  void busyChanged();
  void hiddenChanged();

 private:
  // The check that create() runs first; its result decides whether the creation goes ahead.
  bool validateForm();
  void setBusy(bool busy);
  // The creation itself, run as a coroutine; the busy flag is what keeps a second create() from
  // starting while it runs.
  QCoro::Task<void> runCreation();

  // Secretary until QML sets the role.
  Role m_role = Role::Secretary;
  ClubValue m_club;
  QString m_displayName;
  QString m_phone;
  QString m_email;
  QString m_password;
  QString m_confirmation;
  // One message per field, indexed as the five error accessors read it.
  QString m_errors[5];
  bool m_busy = false;
  // Both password fields start masked.
  bool m_passwordHidden = true;
  bool m_confirmationHidden = true;
};

}  // namespace pages
