/*
 * Holds the officer creation form: the role, the club, the field values that QML pushes in through
 * setFields, password visibility, the per-field validators and the error list. create validates
 * every field, marks the form busy and hands a snapshot of the entries to OfficerAccountCreation.
 * On success it pops the page; on failure it keeps the page and its entries, and busy is cleared
 * either way.
 */
#include "pages/team/officer_form_state.h"

#include <QPointer>

#include "pages/components/form_validators.h"
#include "pages/components/navigator.h"
#include "pages/team/officer_account_creation.h"

namespace pages {

void OfficerFormState::setRole(Role role) {
  if (role == m_role) return;
  m_role = role;
  Q_EMIT roleChanged();
}

models::UserRole OfficerFormState::userRole() const {
  // Only Treasurer maps to tresorier; every other form role maps to secretaire.
  return m_role == Role::Treasurer ? models::UserRole::tresorier : models::UserRole::secretaire;
}

void OfficerFormState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

// Always emits, even when nothing changed. validateForm and validateConfirmation read these stored
// values, not the live inputs.
void OfficerFormState::setFields(QString displayName, QString phone, QString email, QString password,
                                 QString confirmation) {
  m_displayName = std::move(displayName);
  m_phone = std::move(phone);
  m_email = std::move(email);
  m_password = std::move(password);
  m_confirmation = std::move(confirmation);
  Q_EMIT fieldsChanged();
}

void OfficerFormState::setBusy(bool busy) {
  // busy is what keeps create from starting a second creation.
  if (busy == m_busy) return;
  m_busy = busy;
  Q_EMIT busyChanged();
}

void OfficerFormState::togglePasswordHidden() {
  m_passwordHidden = !m_passwordHidden;
  Q_EMIT hiddenChanged();
}

void OfficerFormState::toggleConfirmationHidden() {
  m_confirmationHidden = !m_confirmationHidden;
  Q_EMIT hiddenChanged();
}

QString OfficerFormState::validateName(const QVariant& value) {
  return validators::shown(validators::required(validators::fromVariant(value), QStringLiteral("Le nom est obligatoire.")));
}

QString OfficerFormState::validatePhone(const QVariant& value) {
  return validators::shown(
      validators::required(validators::fromVariant(value), QStringLiteral("Le téléphone est obligatoire.")));
}

QString OfficerFormState::validateEmail(const QVariant& value) {
  return validators::shown(validators::email(validators::fromVariant(value)));
}

QString OfficerFormState::validatePassword(const QVariant& value) const {
  const validators::Text text = validators::fromVariant(value);
  // A missing value and an empty string get the same message.
  if (!text || text->isEmpty()) return QStringLiteral("Le mot de passe est obligatoire.");
  // Counted in characters as typed, blanks included.
  if (text->toUcs4().size() < 6)
    return m_role == Role::Treasurer ? QStringLiteral("Minimum 6 caractères.")
                                     : QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  return {};
}

QString OfficerFormState::validateConfirmation(const QVariant& value) const {
  const validators::Text text = validators::fromVariant(value);
  if (!text || text->isEmpty()) return QStringLiteral("La confirmation est obligatoire.");
  // Compared with the last password passed to setFields, so setFields must have run for the match
  // to be current.
  if (*text != m_password) return QStringLiteral("Les mots de passe ne correspondent pas.");
  return {};
}

bool OfficerFormState::validateForm() {
  // Slots in field order: name, phone, email, password, confirmation.
  m_errors[0] = validateName(m_displayName);
  m_errors[1] = validatePhone(m_phone);
  m_errors[2] = validateEmail(m_email);
  m_errors[3] = validatePassword(m_password);
  m_errors[4] = validateConfirmation(m_confirmation);
  Q_EMIT errorsChanged();
  // All five are computed before the check, so every faulty field shows its message at once.
  for (const QString& error : m_errors)
    if (!error.isEmpty()) return false;
  return true;
}

void OfficerFormState::create() {
  // A creation already running makes a second request do nothing.
  if (m_busy) return;
  if (!validateForm()) return;
  setBusy(true);
  // The task is not awaited; busy stays set until runCreation ends.
  runCreation();
}

QCoro::Task<void> OfficerFormState::runCreation() {
  // Lets the code after the await tell whether the form was destroyed meanwhile.
  QPointer<OfficerFormState> self(this);
  // The entries as they stand now: what is typed meanwhile reaches nothing.
  OfficerAccountRequest request{userRole(), m_club.id(), m_displayName, m_email, m_phone, m_password};
  OfficerAccountCreation creation(session().team(), session().teamAccounts());
  const bool created = co_await creation.run(std::move(request));
  // If the form is gone, there is no busy reset or navigation; run has already shown the outcome.
  if (!self) co_return;
  // Cleared on failure too, so the same entries can be submitted again.
  self->setBusy(false);
  if (created) Navigator::instance().pop();
}

}  // namespace pages
