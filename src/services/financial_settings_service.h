#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

#include "models/financial_settings.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Reads, creates and saves the club's fee settings.
class FinancialSettingsService {
 public:
  explicit FinancialSettingsService(store::DocumentStore store);

  // None when the club has no settings yet; nothing is written.
  QCoro::Task<std::optional<models::FinancialSettings>> getSettings(QString clubId);
  // The stored settings, or the initial ones, written only when no document exists:
  // the check and the write are one transaction, so fees saved meanwhile from another
  // machine are never replaced by zeros.
  QCoro::Task<models::FinancialSettings> getOrCreateSettings(QString clubId);
  // The club's settings document, to be read with other reads; settingsFrom makes
  // what such a read found into the settings, created as getOrCreateSettings creates
  // them when it found none.
  store::DocumentReference generalSettingsDocument(const QString& clubId) const;
  QCoro::Task<models::FinancialSettings> settingsFrom(QString clubId, store::DocumentSnapshot found);
  // Writes the settings with the current time, merged into the stored document.
  QCoro::Task<void> saveSettings(models::FinancialSettings settings);

  // Saves the three amounts over the current settings (created when missing).
  QCoro::Task<void> updateGeneralFees(std::int64_t assuranceAnnualAmount, QString clubId,
                                      std::int64_t registrationAmount, std::int64_t trainingMonthlyAmount);

 private:
  store::DocumentReference settingsDocument(const QString& clubId, const QString& id) const;

  store::DocumentStore m_store;
};

}  // namespace services
