/*
 * Declares the QML-registered sign-in page object. Each editable field is a property with its own
 * change signal, while both error messages share errorsChanged. busy is read-only from QML and
 * changes only through login() and the end of the sign-in coroutine. SessionUser supplies the
 * session the sign-in uses. The static validators are invokable, so QML can apply the same rules
 * login() applies.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "pages/components/session_access.h"

namespace platform {
class CloudException;
}

namespace pages {

// The sign-in form: its two fields, their messages, the busy flag and the sign-in.
class LoginPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)

 public:
  explicit LoginPageState(QObject* parent = nullptr) : QObject(parent) {}

  const QString& email() const { return m_email; }
  void setEmail(const QString& email);
  const QString& password() const { return m_password; }
  void setPassword(const QString& password);
  const QString& emailError() const { return m_emailError; }
  const QString& passwordError() const { return m_passwordError; }
  bool busy() const { return m_busy; }
  bool passwordHidden() const { return m_passwordHidden; }
  void setPasswordHidden(bool hidden);

  Q_INVOKABLE static QString validateEmail(const QVariant& value);
  Q_INVOKABLE static QString validatePassword(const QVariant& value);
  // The message for an authentication error of the sign-in.
  static QString authErrorMessage(const platform::CloudException& error);

  // Checks the form and, when it passes, signs in; ignored while a sign-in runs.
  Q_INVOKABLE void login();
  // Goes through the setter so that passwordHiddenChanged is emitted.
  Q_INVOKABLE void togglePasswordHidden() { setPasswordHidden(!m_passwordHidden); }

 Q_SIGNALS:
  void emailChanged();
  void passwordChanged();
  void errorsChanged();
  void busyChanged();
  void passwordHiddenChanged();

 private:
  bool validateForm();
  void setBusy(bool busy);
  // Returns a task that login() does not await; the arguments are copies of the fields.
  QCoro::Task<void> signIn(QString email, QString password);

  QString m_email;
  QString m_password;
  // Empty when the field passes; refreshed only by validateForm.
  QString m_emailError;
  QString m_passwordError;
  // True from a started sign-in until its coroutine ends; login() returns at once while it is set.
  bool m_busy = false;
  // Starts true, so the password is masked until toggled.
  bool m_passwordHidden = true;
};

}  // namespace pages
