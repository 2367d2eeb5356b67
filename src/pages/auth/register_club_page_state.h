/*
 * Declares the registration page object for QML. The six text fields are MEMBER properties that
 * QML writes directly, all notifying fieldsChanged. The six messages live in one array, read
 * through one accessor each, and notify errorsChanged together. The two visibility flags are
 * MEMBER properties as well, flipped by the toggles. busy is read-only and changes only through
 * createClub() and the end of registerClub(). The validators are invokable, so QML fields can
 * apply the same checks as createClub().
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>

#include "pages/components/session_access.h"

namespace pages {

// The club registration form: six fields, their messages, the busy flag and the
// registration itself.
class RegisterClubPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString clubName MEMBER m_clubName NOTIFY fieldsChanged)
  Q_PROPERTY(QString presidentName MEMBER m_presidentName NOTIFY fieldsChanged)
  Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
  Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
  Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
  Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY fieldsChanged)
  Q_PROPERTY(QString clubNameError READ clubNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString presidentNameError READ presidentNameError NOTIFY errorsChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY errorsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY hiddenChanged)
  Q_PROPERTY(bool confirmationHidden MEMBER m_confirmationHidden NOTIFY hiddenChanged)

 public:
  explicit RegisterClubPageState(QObject* parent = nullptr) : QObject(parent) {}

  void setFields(QString clubName, QString presidentName, QString email, QString phone, QString password,
                 QString confirmation);

  // Indexes 0 to 5 must match the order in which validateForm fills m_errors.
  const QString& clubNameError() const { return m_errors[0]; }
  const QString& presidentNameError() const { return m_errors[1]; }
  const QString& emailError() const { return m_errors[2]; }
  const QString& phoneError() const { return m_errors[3]; }
  const QString& passwordError() const { return m_errors[4]; }
  const QString& confirmationError() const { return m_errors[5]; }
  bool busy() const { return m_busy; }
  bool passwordHidden() const { return m_passwordHidden; }
  bool confirmationHidden() const { return m_confirmationHidden; }

  Q_INVOKABLE static QString required(const QVariant& value, const QString& message);
  Q_INVOKABLE static QString validateEmail(const QVariant& value);
  Q_INVOKABLE static QString validatePassword(const QVariant& value);
  // Against the password field's current text.
  Q_INVOKABLE QString validateConfirmation(const QVariant& value) const;
  // The transient message for a failed registration.
  static QString failureMessage(const std::exception_ptr& error);

  // Does nothing while busy or when any field fails; otherwise starts the registration.
  Q_INVOKABLE void createClub();
  Q_INVOKABLE void togglePasswordHidden();
  Q_INVOKABLE void toggleConfirmationHidden();

 Q_SIGNALS:
  void fieldsChanged();
  void errorsChanged();
  void busyChanged();
  void hiddenChanged();

 private:
  bool validateForm();
  void setBusy(bool busy);
  // Not awaited by createClub; clears busy itself when it ends, if the page still exists.
  QCoro::Task<void> registerClub();

  QString m_clubName;
  QString m_presidentName;
  QString m_email;
  QString m_phone;
  QString m_password;
  QString m_confirmation;
  // One message per field, in the order of the six error accessors; an empty slot means that field
  // passes.
  QString m_errors[6];
  // Set by createClub and cleared at the end of registerClub; createClub returns at once while it
  // is true.
  bool m_busy = false;
  bool m_passwordHidden = true;
  // Both flags start true, so both password fields are masked at first.
  bool m_confirmationHidden = true;
};

}  // namespace pages
