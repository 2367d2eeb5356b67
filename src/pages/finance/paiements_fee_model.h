#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/financial_settings.h"
#include "models/financial_transaction.h"
#include "models/financial_transaction_type.h"
#include "models/registration_fee.h"
#include "models/student.h"
#include "services/payment_recording_service.h"

// The payment page's fee model: the nine kinds of payment, what each one costs, what
// it pays for and where it is kept.
namespace pages::paiements {

// The nine kind keys, in the order the page offers them.
const QStringList& paymentTypes();
// The kind's label; a key without one is its own label.
QString paymentTypeLabel(const QString& key);
// The journal type of a kind: the type of the same name, training for any other key.
models::FinancialTransactionType transactionType(const QString& key);
// The payment record a kind keeps besides the journal.
services::PaymentRecordKind recordKind(const QString& key);
// How the page names a journal entry's type.
QString journalTypeLabel(models::FinancialTransactionType type);

// A whole number written with ASCII decimal digits only, blanks around it allowed:
// no sign, no other base, no fraction, nothing that does not fit in 64 bits.
std::optional<std::int64_t> parseWholeNumber(const QString& text);

// What the form holds, as the fee model reads it.
struct PaymentForm {
  const models::Student* student = nullptr;
  QString paymentType = QStringLiteral("registration");
  QString size;   // the uniform size, as typed
  QString grade;  // a key of the grade fee table, "" for none
  QString belt;   // a key of the belt fee table, "" for none
  int month = 1;
  int year = 2026;
  QString amount;  // the amount field, as typed or computed
};

inline constexpr std::int64_t kChildRegistration = models::kChildRegistrationFee;
inline constexpr std::int64_t kAdultRegistration = models::kAdultRegistrationFee;
inline constexpr std::int64_t kReRegistration = 8000;
inline constexpr std::int64_t kSmallDobok = 12000;
inline constexpr std::int64_t kLargeDobok = 15000;
inline constexpr std::int64_t kLargeDobokFromCm = 150;
inline constexpr std::int64_t kLicenseInsurance = 12000;
inline constexpr std::int64_t kPassport = 6000;
inline constexpr std::int64_t kReinsurance = 5000;

// Whether a member of that age pays the children's registration (4 to 17).
bool isChildRegistrationAge(std::int64_t age);
// The amount due for the form's member and kind; 0 without a member.
std::int64_t amountDue(const PaymentForm& form, const std::optional<models::FinancialSettings>& settings,
                       const QDate& today);
// What the payment is for: the season, a month and year, a size, a grade or belt key.
QString reference(const PaymentForm& form, const QString& season);

// The first check the form fails, with its message; none when the payment can be
// recorded.
std::optional<QString> firstFailedCheck(const PaymentForm& form, bool signedIn, bool hasSettings);

// The sum of the entries of that member, type and reference.
std::int64_t advanceOf(const std::vector<models::FinancialTransaction>& entries, const QString& studentId,
                       models::FinancialTransactionType type, const QString& reference);
// What is still due after this payment, never below 0.
std::int64_t remainingAmount(std::int64_t amountDue, std::int64_t amount, std::int64_t advance);

// The digits grouped by three and " FCFA": 38 000 FCFA.
QString amountText(std::int64_t amount);

}  // namespace pages::paiements
