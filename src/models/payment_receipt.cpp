/*
 * Turns a receipt into the map that is stored for it, and makes the copy that records when it was
 * printed. toMap writes the receipt's fields under their own names but not id. The type is written
 * as its name, and both dates as ISO text. copyWith leaves the receipt it is called on unchanged.
 */
#include "models/payment_receipt.h"

namespace models {

// printedAt is always written: as text once the receipt has been printed, and as null before. The
// money fields go in as whole numbers.
store::Map PaymentReceipt::toMap() const {
  return store::Map{
      {QStringLiteral("clubId"), clubId},
      {QStringLiteral("studentId"), studentId},
      {QStringLiteral("season"), season},
      {QStringLiteral("receiptNumber"), receiptNumber},
      {QStringLiteral("type"), financialTransactionTypeName(type)},
      {QStringLiteral("reference"), reference},
      {QStringLiteral("amount"), amount},
      {QStringLiteral("issuedAt"), issuedAt.toIsoText()},
      {QStringLiteral("printedAt"), printedAt ? store::Value(printedAt->toIsoText()) : store::Value()},
      {QStringLiteral("issuedBy"), issuedBy},
      {QStringLiteral("label"), label},
      {QStringLiteral("studentName"), studentName},
      {QStringLiteral("studentCode"), studentCode},
      {QStringLiteral("grade"), grade},
      {QStringLiteral("kup"), kup},
      {QStringLiteral("dan"), dan},
      {QStringLiteral("amountDue"), amountDue},
      {QStringLiteral("advance"), advance},
      {QStringLiteral("remainingAmount"), remainingAmount},
  };
}

// Every field, id included, is copied as it is; only printedAt is replaced.
PaymentReceipt PaymentReceipt::copyWith(const LocalDateTime& printedAt) const {
  PaymentReceipt copy = *this;
  copy.printedAt = printedAt;
  return copy;
}

}  // namespace models
