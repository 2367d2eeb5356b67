/*
 * Holds a receipt's stored and printed fields as one plain value type, with defaults for a receipt
 * that has not yet been filled in.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "models/financial_transaction_type.h"
#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// A numbered receipt as stored in clubs/{clubId}/payment_receipts/{id} and as printed.
// Written once and never read back.
struct PaymentReceipt {
  // Not written by toMap.
  QString id;
  QString clubId;
  QString studentId;
  QString season;
  QString receiptNumber;
  FinancialTransactionType type = FinancialTransactionType::training;
  QString reference;
  std::int64_t amount = 0;
  LocalDateTime issuedAt;
  // Empty until a printed copy is made with copyWith.
  std::optional<LocalDateTime> printedAt;
  QString issuedBy;
  QString label;
  QString studentName;
  QString studentCode;
  QString grade;
  QString kup;
  QString dan;
  std::int64_t amountDue = 0;
  std::int64_t advance = 0;
  std::int64_t remainingAmount = 0;

  store::Map toMap() const;
  PaymentReceipt copyWith(const LocalDateTime& printedAt) const;

  // Compares every field, including id and printedAt, so an original and its printed copy are not
  // equal.
  friend bool operator==(const PaymentReceipt&, const PaymentReceipt&) = default;
};

}  // namespace models
