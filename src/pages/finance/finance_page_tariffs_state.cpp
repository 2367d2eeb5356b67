/*
 * Keeps the fee tab's three amounts as typed text and moves them to and from the club's financial
 * settings. loadFields reads the settings through the service, which may create them, and fills
 * the fields. saveFees parses all three fields, sends them in one update, then asks the page to
 * reload and reports the outcome in the snackbar. Loading and saving share busyChanged. store()
 * uses the page's store when a page is set and the session's store otherwise.
 */
#include "pages/finance/finance_page_tariffs_state.h"

#include <QRegularExpression>

#include "models/text_rules.h"
#include "pages/components/snackbar.h"
#include "pages/finance/finance_page_format.h"
#include "services/financial_settings_service.h"

namespace pages {

void FinanceTariffsState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void FinanceTariffsState::setPage(FinancePageState* page) {
  if (page == m_page) return;
  m_page = page;
  Q_EMIT pageChanged();
}

void FinanceTariffsState::setFields(const QString& assurance, const QString& training, const QString& registration) {
  m_assuranceText = assurance;
  m_trainingText = training;
  m_registrationText = registration;
  Q_EMIT fieldsChanged();
}

// The pattern allows one leading plus and then digits only, so "-5", "1 000" and an empty field
// give none, while " 1500 " trims to 1500. Digits beyond the qlonglong range make toLongLong fail,
// which also gives none.
std::optional<std::int64_t> FinanceTariffsState::amountOf(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[+]?[0-9]+$"));
  const QString trimmed = models::text::trimmed(text);
  if (!digits.match(trimmed).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

store::DocumentStore FinanceTariffsState::store() const {
  return m_page ? m_page->store() : session().store();
}

void FinanceTariffsState::load() { loadFields(); }

QCoro::Task<void> FinanceTariffsState::loadFields() {
  // The object may be destroyed while the read is awaited, so members are reached only through
  // self and only after it is checked.
  QPointer<FinanceTariffsState> self(this);
  m_loading = true;
  Q_EMIT busyChanged();
  services::FinancialSettingsService service(store());
  std::optional<models::FinancialSettings> settings;
  try {
    // On a failed read settings stays empty and the fields keep whatever they held.
    settings = co_await service.getOrCreateSettings(m_club.id());
  } catch (...) {
    // The fields stay empty; the save says what goes wrong with the settings.
  }
  if (!self) co_return;
  if (settings)
    self->setFields(QString::number(settings->assuranceAnnualAmount), QString::number(settings->trainingMonthlyAmount),
                    QString::number(settings->registrationAmount));
  // Loading ends whether the read succeeded or not.
  self->m_loading = false;
  Q_EMIT self->busyChanged();
}

void FinanceTariffsState::save() { saveFees(); }

QCoro::Task<void> FinanceTariffsState::saveFees() {
  QPointer<FinanceTariffsState> self(this);
  // Fields are parsed before the busy check, so invalid amounts are reported even while a save is
  // already running.
  const std::optional<std::int64_t> assurance = amountOf(m_assuranceText);
  const std::optional<std::int64_t> training = amountOf(m_trainingText);
  const std::optional<std::int64_t> registration = amountOf(m_registrationText);
  if (!assurance || !training || !registration) {
    Snackbar::instance().show(QStringLiteral("Veuillez saisir des montants valides."));
    co_return;
  }
  // A second save started during a running one is dropped without a message.
  if (m_saving) co_return;
  m_saving = true;
  Q_EMIT busyChanged();
  services::FinancialSettingsService service(store());
  QString failure;
  try {
    // The arguments go in the order assurance, club id, registration, training.
    co_await service.updateGeneralFees(*assurance, m_club.id(), *registration, *training);
  } catch (...) {
    failure = finance::failureText(std::current_exception());
  }
  if (failure.isEmpty()) {
    // The page is held in its own guard before the await, so the reload still runs if this state
    // is destroyed first, and is skipped if the page is gone.
    QPointer<FinancePageState> page = self ? self->m_page : nullptr;
    if (page) co_await page->reloadAfterSave();
    if (self) Snackbar::instance().show(QStringLiteral("Tarifs financiers enregistrés."));
  } else if (self) {
    // The typed amounts stay for another try.
    Snackbar::instance().show(QStringLiteral("Impossible d’enregistrer les tarifs : ") + failure);
  }
  if (!self) co_return;
  // Saving ends after both success and failure, so the button comes back either way.
  self->m_saving = false;
  Q_EMIT self->busyChanged();
}

}  // namespace pages
