#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

#include "pages/components/club_value.h"
#include "pages/components/session_access.h"

namespace pages {

// The president's settings: the club's and the profile's information, the password
// change, the notification switches (kept while their dialog is open only) and the
// sign-out. The view opens the dialogs this state asks for.
class SettingsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(QString clubId READ clubId NOTIFY clubChanged)
  Q_PROPERTY(QString clubStatus READ clubStatus NOTIFY clubChanged)
  Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
  Q_PROPERTY(QString profileEmail READ profileEmail NOTIFY profileChanged)
  Q_PROPERTY(QString profilePhone READ profilePhone NOTIFY profileChanged)
  Q_PROPERTY(QString profileRole READ profileRole NOTIFY profileChanged)
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY securityChanged)
  Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY securityChanged)
  Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY securityChanged)
  Q_PROPERTY(bool newPasswordHidden READ newPasswordHidden NOTIFY securityChanged)
  Q_PROPERTY(bool confirmationHidden READ confirmationHidden NOTIFY securityChanged)
  Q_PROPERTY(bool attendanceAlerts MEMBER m_attendanceAlerts NOTIFY notificationsChanged)
  Q_PROPERTY(bool paymentAlerts MEMBER m_paymentAlerts NOTIFY notificationsChanged)
  Q_PROPERTY(bool gradeAlerts MEMBER m_gradeAlerts NOTIFY notificationsChanged)
  // Where the club's data are kept, as the synchronisation and about dialogs say it.
  Q_PROPERTY(QString syncEntrySubtitle READ syncEntrySubtitle CONSTANT)
  Q_PROPERTY(QString storageIcon READ storageIcon CONSTANT)
  Q_PROPERTY(QString storageTitle READ storageTitle CONSTANT)
  Q_PROPERTY(QString storageText READ storageText CONSTANT)
  Q_PROPERTY(QString syncTitle READ syncTitle CONSTANT)
  Q_PROPERTY(QString syncText READ syncText CONSTANT)
  Q_PROPERTY(QString aboutDataText READ aboutDataText CONSTANT)

 public:
  static inline const QString kVersion = QStringLiteral("Version 1.0.0");

  // Where the data live: the database on this computer or the online service.
  struct DataPlace {
    bool online = false;
    QString folder;  // the embedded store's data folder, as the system writes paths
  };
  // The session's back end and data folder.
  DataPlace currentDataPlace() const;
  DataPlace dataPlace() const { return m_place ? *m_place : currentDataPlace(); }
  void setDataPlace(DataPlace place) { m_place = std::move(place); }

  static QString syncEntrySubtitle(const DataPlace& place);
  static QString storageIcon(const DataPlace& place);
  static QString storageTitle(const DataPlace& place);
  static QString storageText(const DataPlace& place);
  static QString syncTitle(const DataPlace& place);
  static QString syncText(const DataPlace& place);
  static QString aboutDataText(const DataPlace& place);
  QString syncEntrySubtitle() const { return syncEntrySubtitle(dataPlace()); }
  QString storageIcon() const { return storageIcon(dataPlace()); }
  QString storageTitle() const { return storageTitle(dataPlace()); }
  QString storageText() const { return storageText(dataPlace()); }
  QString syncTitle() const { return syncTitle(dataPlace()); }
  QString syncText() const { return syncText(dataPlace()); }
  QString aboutDataText() const { return aboutDataText(dataPlace()); }

  explicit SettingsPageState(QObject* parent = nullptr) : QObject(parent) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }
  QString clubId() const { return m_club.id(); }
  QString clubStatus() const;

  const QString& profileName() const { return m_profile[0]; }
  const QString& profileEmail() const { return m_profile[1]; }
  const QString& profilePhone() const { return m_profile[2]; }
  const QString& profileRole() const { return m_profile[3]; }

  const QString& accountEmail() const { return m_accountEmail; }
  const QString& newPassword() const { return m_newPassword; }
  const QString& confirmation() const { return m_confirmation; }
  void setPasswords(QString newPassword, QString confirmation);
  bool newPasswordHidden() const { return m_newPasswordHidden; }
  bool confirmationHidden() const { return m_confirmationHidden; }

  // Reads the signed-in officer's profile, then asks for the profile dialog.
  Q_INVOKABLE void showPresidentProfile();
  // Empties the password dialog's fields and asks for it; nothing without a sign-in.
  Q_INVOKABLE void showSecurity();
  // "Modifier": checks the two fields; when they pass, asks for the dialog to close
  // confirmed. A refusal is a message, the dialog stays open.
  Q_INVOKABLE void submitPassword();
  // The dialog has closed, by whatever means: releases its fields, and when it closed
  // confirmed, changes the password to the new one exactly as typed.
  Q_INVOKABLE void securityClosed();
  Q_INVOKABLE void toggleNewPasswordHidden();
  Q_INVOKABLE void toggleConfirmationHidden();
  // Every switch on again, then asks for the dialog.
  Q_INVOKABLE void showNotifications();
  // After the confirmation dialog: signs out, leaving the sign-in page alone.
  Q_INVOKABLE void signOut();

  // The message for a failed password update.
  static QString passwordFailureMessage(const std::exception_ptr& error);

 Q_SIGNALS:
  void clubChanged();
  void profileChanged();
  void securityChanged();
  void notificationsChanged();
  void profileDialogRequested();
  void securityDialogRequested();
  void securityCloseRequested();
  void notificationsDialogRequested();

 private:
  std::optional<DataPlace> m_place;
  QCoro::Task<void> readProfile(QString uid, QString accountEmail);
  QCoro::Task<void> updatePassword(QString password);

  ClubValue m_club;
  QString m_profile[4];
  QString m_accountEmail;
  QString m_newPassword;
  QString m_confirmation;
  bool m_newPasswordHidden = true;
  bool m_confirmationHidden = true;
  bool m_securityConfirmed = false;
  bool m_attendanceAlerts = true;
  bool m_paymentAlerts = true;
  bool m_gradeAlerts = true;
};

}  // namespace pages
