/*
 * Backs the club registration form. QML writes the six fields, and createClub() checks every field
 * into the six-slot error array, sets busy and starts the registerClub coroutine. The coroutine
 * sends the fields to the club registration service. On success it replaces navigation with the
 * president dashboard, handing it the new club as a ClubValue. Any exception is kept as an
 * exception_ptr and turned into a message by failureMessage only once the page is known to still
 * exist. busy is cleared at the end.
 */
#include "pages/auth/register_club_page_state.h"

#include <QPointer>

#include "pages/components/club_value.h"
#include "pages/components/form_validators.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "platform/auth/auth_client.h"
#include "services/club_registration_service.h"

namespace pages {

// One signal covers all six fields and is emitted even when nothing differs.
void RegisterClubPageState::setFields(QString clubName, QString presidentName, QString email, QString phone,
                                      QString password, QString confirmation) {
  m_clubName = std::move(clubName);
  m_presidentName = std::move(presidentName);
  m_email = std::move(email);
  m_phone = std::move(phone);
  m_password = std::move(password);
  m_confirmation = std::move(confirmation);
  Q_EMIT fieldsChanged();
}

void RegisterClubPageState::setBusy(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  Q_EMIT busyChanged();
}

// No equality guard is needed, since a toggle always changes the value; both toggles share
// hiddenChanged.
void RegisterClubPageState::togglePasswordHidden() {
  m_passwordHidden = !m_passwordHidden;
  Q_EMIT hiddenChanged();
}

void RegisterClubPageState::toggleConfirmationHidden() {
  m_confirmationHidden = !m_confirmationHidden;
  Q_EMIT hiddenChanged();
}

QString RegisterClubPageState::required(const QVariant& value, const QString& message) {
  return validators::shown(validators::required(validators::fromVariant(value), message));
}

QString RegisterClubPageState::validateEmail(const QVariant& value) {
  return validators::shown(validators::email(validators::fromVariant(value)));
}

QString RegisterClubPageState::validatePassword(const QVariant& value) {
  return validators::shown(validators::newPassword(validators::fromVariant(value)));
}

// Compares against m_password at the time of the call, so a confirmation checked earlier is not
// checked again when the password changes, until validateForm or another call.
QString RegisterClubPageState::validateConfirmation(const QVariant& value) const {
  return validators::shown(validators::confirmation(validators::fromVariant(value), m_password));
}

// Slots follow the header's accessors: 0 club name, 1 president, 2 email, 3 phone, 4 password, 5
// confirmation. All six are filled before any is tested, so every message shows at once.
bool RegisterClubPageState::validateForm() {
  m_errors[0] = required(m_clubName, QStringLiteral("Le nom du club est obligatoire."));
  m_errors[1] = required(m_presidentName, QStringLiteral("Le nom du président est obligatoire."));
  m_errors[2] = validateEmail(m_email);
  m_errors[3] = required(m_phone, QStringLiteral("Le numéro de téléphone est obligatoire."));
  m_errors[4] = validatePassword(m_password);
  m_errors[5] = validateConfirmation(m_confirmation);
  Q_EMIT errorsChanged();
  for (const QString& error : m_errors)
    if (!error.isEmpty()) return false;
  return true;
}

// Rethrows the kept exception to sort it by type. The auth service's codes for a taken address, an
// invalid address and a weak password get their own sentences; other services and general errors
// get "Erreur : " and their text.
QString RegisterClubPageState::failureMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::CloudException& e) {
    if (e.service() != auth::kServiceName) return QStringLiteral("Erreur : ") + e.text();
    if (e.code() == auth::codes::emailAlreadyInUse) return QStringLiteral("Cette adresse e-mail est déjà utilisée.");
    if (e.code() == auth::codes::invalidEmail) return QStringLiteral("L’adresse e-mail est invalide.");
    if (e.code() == auth::codes::weakPassword) return QStringLiteral("Le mot de passe est trop faible.");
    // An unknown auth code gives its own message, or a generic sentence when that is empty.
    return e.message().isEmpty() ? QStringLiteral("Erreur lors de la création du compte.") : e.message();
  } catch (const platform::AppException& e) {
    return QStringLiteral("Erreur : ") + e.text();
  } catch (const std::exception& e) {
    return QStringLiteral("Erreur : ") + QString::fromUtf8(e.what());
  }
}

void RegisterClubPageState::createClub() {
  if (m_busy) return;
  if (!validateForm()) return;
  setBusy(true);
  // The task starts at once and is not awaited, so createClub returns while the registration runs.
  registerClub();
}

QCoro::Task<void> RegisterClubPageState::registerClub() {
  QPointer<RegisterClubPageState> self(this);
  // Held until the dashboard is open or the failure reported, so that the session
  // gate beneath leaves the new president's sign-in alone until then.
  services::RegistrationActivity::Scope registering;
  // Built from the page's fields before the first co_await, while the page is certainly alive.
  services::ClubRegistration registration{m_clubName, m_email, m_password, m_phone, m_presidentName};
  std::exception_ptr failure;
  try {
    services::ClubRegistrationService service = session().clubRegistration();
    const models::Club club = co_await service.registerClub(registration);
    // The dashboard opens only if the page still exists after the awaited registration.
    if (self)
      Navigator::instance().replaceAll(PageRoute(Route::PresidentDashboard,
                                                 {{QStringLiteral("club"), QVariant::fromValue(ClubValue(club))}}));
  } catch (...) {
    // catch (...) keeps every exception, including those not derived from std::exception, until
    // the page check below.
    failure = std::current_exception();
  }
  // With the page gone, the failure is dropped; the registering scope above still ends here.
  if (!self) co_return;
  if (failure) Snackbar::instance().show(failureMessage(failure));
  self->setBusy(false);
}

}  // namespace pages
