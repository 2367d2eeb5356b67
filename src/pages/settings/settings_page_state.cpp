/*
 * Backs the settings page. Texts about where the data live come from a DataPlace, read from the
 * session unless one was set. The profile, password and notification flows each fill their fields,
 * then emit a change signal and a request for the view to open or close a dialog. The password
 * change takes two steps: submitPassword checks the fields and asks the dialog to close, then
 * securityClosed, called once it has closed, launches the update. The asynchronous read and update
 * check that this state still exists after each wait.
 */
#include "pages/settings/settings_page_state.h"

#include <QDir>
#include <QPointer>
#include <optional>

#include "models/map_reading.h"
#include "pages/components/snackbar.h"
#include "pages/dashboards/club_dashboard_state.h"
#include "platform/auth/auth_client.h"
#include "platform/core/errors.h"

namespace pages {

namespace {

// Shown for a profile field that is missing.
const QString kUnknown = QStringLiteral("Non renseigné");

}  // namespace

void SettingsPageState::setClub(const ClubValue& club) {
  // Equal club values raise no clubChanged.
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

SettingsPageState::DataPlace SettingsPageState::currentDataPlace() const {
  // Without a session the place is the default: offline, with an empty folder.
  if (!findSession()) return {};
  const cloud::DeploymentSettings& settings = findSession()->settings();
  if (settings.backend == cloud::DeploymentSettings::Backend::Cloud) return {true, {}};
  // A relative folder is made absolute against the current directory, and on Windows the
  // separators turn into backslashes.
  return {false, QDir::toNativeSeparators(QDir(settings.dataFolder).absolutePath())};
}

QString SettingsPageState::syncEntrySubtitle(const DataPlace& place) {
  return place.online ? QStringLiteral("Données en ligne et synchronisation")
                      : QStringLiteral("Emplacement des données du club");
}

QString SettingsPageState::storageIcon(const DataPlace& place) {
  return place.online ? QStringLiteral("cloud") : QStringLiteral("computer");
}

QString SettingsPageState::storageTitle(const DataPlace& place) {
  return place.online ? QStringLiteral("Service en ligne") : QStringLiteral("Sur cet ordinateur");
}

// The folder is appended as it is; an empty one leaves the sentence ending on the colon.
QString SettingsPageState::storageText(const DataPlace& place) {
  return place.online ? QStringLiteral("Les données du club sont enregistrées dans Firebase.")
                      : QStringLiteral("Les données du club sont enregistrées sur cet ordinateur, dans le dossier de "
                                       "données : ") +
                            place.folder;
}

QString SettingsPageState::syncTitle(const DataPlace& place) {
  return place.online ? QStringLiteral("Synchronisation automatique") : QStringLiteral("Aucune synchronisation");
}

QString SettingsPageState::syncText(const DataPlace& place) {
  return place.online ? QStringLiteral("Les données sont synchronisées lorsque la connexion est disponible.")
                      : QStringLiteral("Les données ne sont synchronisées avec aucun service en ligne : en dehors "
                                       "des sauvegardes, ce dossier en est la seule copie.");
}

QString SettingsPageState::aboutDataText(const DataPlace& place) {
  return place.online
             ? QStringLiteral(
                   "Les données du club sont gérées de manière sécurisée et synchronisées avec les services Firebase.")
             : QStringLiteral("Les données du club sont enregistrées sur cet ordinateur, dans le dossier de données "
                              ": ") +
                   place.folder;
}

QString SettingsPageState::clubStatus() const {
  return m_club.club().active ? QStringLiteral("Actif") : QStringLiteral("Inactif");
}

void SettingsPageState::setPasswords(QString newPassword, QString confirmation) {
  m_newPassword = std::move(newPassword);
  m_confirmation = std::move(confirmation);
  Q_EMIT securityChanged();
}

void SettingsPageState::showPresidentProfile() {
  const std::optional<auth::AuthUser> user = session().auth().currentUser();
  // With no signed-in user nothing is read and no dialog is asked for.
  if (!user) return;
  readProfile(user->uid, user->email);
}

QCoro::Task<void> SettingsPageState::readProfile(QString uid, QString accountEmail) {
  QPointer<SettingsPageState> self(this);
  // The four texts are gathered here and copied into m_profile only on success, so a failed read
  // leaves the last profile shown.
  QString rows[4];
  std::optional<QString> failure;
  const store::DocumentStore db = session().store();
  try {
    const store::DocumentSnapshot snapshot = co_await db.collection(QStringLiteral("users")).doc(uid).get();
    // Stops before reading the snapshot when the state went away during the wait.
    if (!self) co_return;
    const store::Map& fields = snapshot.data();
    // An empty text is shown as it is; only a missing field falls back. The account
    // itself carries no name or phone here.
    rows[0] = models::read::optionalText(fields, QStringLiteral("displayName")).value_or(kUnknown);
    rows[1] = models::read::optionalText(fields, QStringLiteral("email"))
                  .value_or(accountEmail.isEmpty() ? kUnknown : accountEmail);
    rows[2] = models::read::optionalText(fields, QStringLiteral("phone")).value_or(kUnknown);
    // A missing role reads as "president".
    rows[3] = models::read::optionalText(fields, QStringLiteral("role")).value_or(QStringLiteral("president"));
  } catch (const platform::AppException& error) {
    failure = error.text();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  if (failure) {
    Snackbar::instance().show(QStringLiteral("Impossible de charger le profil : ") + *failure);
    co_return;
  }
  // Written through self, which was checked just above.
  for (int i = 0; i < 4; ++i) self->m_profile[i] = rows[i];
  // The profile is updated before the dialog is asked for, so the dialog opens on the new texts.
  Q_EMIT self->profileChanged();
  Q_EMIT self->profileDialogRequested();
}

void SettingsPageState::showSecurity() {
  const std::optional<auth::AuthUser> user = session().auth().currentUser();
  if (!user) return;
  m_accountEmail = user->email.isEmpty() ? QStringLiteral("Non renseignée") : user->email;
  m_newPassword.clear();
  m_confirmation.clear();
  // Both fields start hidden again, and any earlier confirmation is forgotten.
  m_newPasswordHidden = true;
  m_confirmationHidden = true;
  m_securityConfirmed = false;
  Q_EMIT securityChanged();
  Q_EMIT securityDialogRequested();
}

void SettingsPageState::submitPassword() {
  // The same rules as the account forms: the password as typed, blanks counted.
  QString refusal;
  // toUcs4 counts code points, so "abcde" plus one emoji makes 6 and passes, though its UTF-16
  // length is 7; length is checked before the match.
  if (m_newPassword.toUcs4().size() < 6)
    refusal = QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  else if (m_confirmation != m_newPassword)
    refusal = QStringLiteral("Les deux mots de passe ne correspondent pas.");
  if (!refusal.isEmpty()) {
    // No close is asked for, so the dialog stays open.
    Snackbar::instance().show(refusal, QColor(), Snackbar::kDefaultDurationMs);
    return;
  }
  // Set before the close request, so that securityClosed, run when the dialog closes, knows to
  // update.
  m_securityConfirmed = true;
  Q_EMIT securityCloseRequested();
}

void SettingsPageState::securityClosed() {
  // The password is copied before the fields are cleared, and the flag is reset, so a second close
  // updates nothing.
  const QString password = m_newPassword;
  const bool confirmed = m_securityConfirmed;
  m_newPassword.clear();
  m_confirmation.clear();
  m_securityConfirmed = false;
  Q_EMIT securityChanged();
  // The update is not awaited; its outcome arrives as a snackbar.
  if (confirmed) updatePassword(password);
}

QString SettingsPageState::passwordFailureMessage(const std::exception_ptr& error) {
  const QString prefix = QStringLiteral("Impossible de modifier le mot de passe : ");
  try {
    // Rethrowing lets the catch clauses pick the error's type, tried in the order written.
    std::rethrow_exception(error);
  } catch (const platform::CloudException& e) {
    // Errors from any other service keep their own text behind the prefix.
    if (e.service() != auth::kServiceName) return prefix + e.text();
    if (e.code() == auth::codes::requiresRecentLogin)
      return QStringLiteral("Pour votre sécurité, reconnectez-vous avant de modifier le mot de passe.");
    if (e.code() == auth::codes::weakPassword) return QStringLiteral("Le mot de passe choisi est trop faible.");
    // Any other auth code shows its message, or the bare code when the message is empty.
    return prefix + (e.message().isEmpty() ? e.code() : e.message());
  } catch (const platform::AppException& e) {
    return prefix + e.text();
  } catch (const std::exception& e) {
    return prefix + QString::fromUtf8(e.what());
  }
}

QCoro::Task<void> SettingsPageState::updatePassword(QString password) {
  QPointer<SettingsPageState> self(this);
  std::exception_ptr failure;
  auth::AuthClient& client = session().auth();
  try {
    // The exception is kept as an exception_ptr, so the message is built only after self is
    // checked.
    co_await client.updatePassword(password);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure)
    Snackbar::instance().show(passwordFailureMessage(failure));
  else
    Snackbar::instance().show(QStringLiteral("Mot de passe modifié avec succès."), QColor(),
                              Snackbar::kDefaultDurationMs);
}

void SettingsPageState::toggleNewPasswordHidden() {
  m_newPasswordHidden = !m_newPasswordHidden;
  Q_EMIT securityChanged();
}

void SettingsPageState::toggleConfirmationHidden() {
  m_confirmationHidden = !m_confirmationHidden;
  Q_EMIT securityChanged();
}

void SettingsPageState::showNotifications() {
  // The switches are set on again each time the dialog opens, so a change made in it lasts only
  // until the next opening.
  m_attendanceAlerts = m_paymentAlerts = m_gradeAlerts = true;
  Q_EMIT notificationsChanged();
  Q_EMIT notificationsDialogRequested();
}

void SettingsPageState::signOut() { signOutToLogin(this, session().authService()); }

}  // namespace pages
