/*
 * Reads and writes one club's fee settings, kept as the document
 * clubs/<club>/financial_settings/<id>. getSettings only reads. getOrCreateSettings reads first;
 * when nothing is found, it reads again and writes the initial settings inside one transaction.
 * settingsFrom lets a caller that already read the document reuse that read, and falls back to
 * getOrCreateSettings. saveSettings stamps the current time and merges the result into the stored
 * document, and updateGeneralFees chains getOrCreateSettings and then saveSettings.
 */
#include "services/financial_settings_service.h"

#include <functional>

namespace services {

using models::FinancialSettings;

FinancialSettingsService::FinancialSettingsService(store::DocumentStore store) : m_store(std::move(store)) {}

store::DocumentReference FinancialSettingsService::settingsDocument(const QString& clubId, const QString& id) const {
  return m_store.collection(QStringLiteral("clubs"))
      .doc(clubId)
      .collection(QStringLiteral("financial_settings"))
      .doc(id);
}

store::DocumentReference FinancialSettingsService::generalSettingsDocument(const QString& clubId) const {
  return settingsDocument(clubId, FinancialSettings::kDocumentId);
}

QCoro::Task<FinancialSettings> FinancialSettingsService::settingsFrom(QString clubId, store::DocumentSnapshot found) {
  // A snapshot that exists is decoded as it is; only a missing one costs another read and possibly
  // a transaction.
  if (found.exists()) co_return FinancialSettings::fromMap(found.id(), found.data());
  FinancialSettingsService self = *this;
  co_return co_await self.getOrCreateSettings(clubId);
}

QCoro::Task<std::optional<FinancialSettings>> FinancialSettingsService::getSettings(QString clubId) {
  const store::DocumentReference ref = generalSettingsDocument(clubId);
  const store::DocumentSnapshot snapshot = co_await ref.get();
  if (!snapshot.exists()) co_return std::nullopt;
  co_return FinancialSettings::fromMap(snapshot.id(), snapshot.data());
}

QCoro::Task<FinancialSettings> FinancialSettingsService::getOrCreateSettings(QString clubId) {
  // Copied: the call may outlive a service made on the spot.
  FinancialSettingsService self = *this;
  // The plain read comes first, so settings that already exist never start a transaction.
  if (std::optional<FinancialSettings> existing = co_await self.getSettings(clubId)) co_return std::move(*existing);

  const store::DocumentReference ref = self.generalSettingsDocument(clubId);
  // The body captures ref and clubId by value, so it refers to neither this coroutine's locals nor
  // `self`.
  std::function<QCoro::Task<FinancialSettings>(store::Transaction&)> body =
      [ref, clubId](store::Transaction& tx) -> QCoro::Task<FinancialSettings> {
    const store::DocumentSnapshot snapshot = co_await tx.get(ref);
    // Another machine may have created (and saved) them since the first read.
    if (snapshot.exists()) co_return FinancialSettings::fromMap(snapshot.id(), snapshot.data());
    FinancialSettings settings = FinancialSettings::initial(clubId);
    tx.set(ref, settings.toMap());
    co_return settings;
  };
  // The result is either the settings the transaction found or the initial ones it wrote.
  co_return co_await self.m_store.runTransaction(std::move(body));
}

QCoro::Task<void> FinancialSettingsService::saveSettings(FinancialSettings settings) {
  // The copy takes the current time as its fourth argument; with merge, fields of the stored
  // document that toMap does not write are kept.
  const FinancialSettings saved =
      settings.copyWith(std::nullopt, std::nullopt, std::nullopt, models::LocalDateTime::now());
  co_await settingsDocument(saved.clubId, saved.id).set(saved.toMap(), store::SetOptions{.merge = true});
}

QCoro::Task<void> FinancialSettingsService::updateGeneralFees(std::int64_t assuranceAnnualAmount, QString clubId,
                                                              std::int64_t registrationAmount,
                                                              std::int64_t trainingMonthlyAmount) {
  FinancialSettingsService self = *this;
  // Missing settings are created first, in their own transaction; the save that follows is a
  // second, separate write.
  const FinancialSettings current = co_await self.getOrCreateSettings(clubId);
  co_await self.saveSettings(current.copyWith(assuranceAnnualAmount, registrationAmount, trainingMonthlyAmount));
}

}  // namespace services
