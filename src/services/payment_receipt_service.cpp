#include "services/payment_receipt_service.h"

namespace services {

PaymentReceiptService::PaymentReceiptService(store::DocumentStore store) : m_store(std::move(store)) {}

QCoro::Task<void> PaymentReceiptService::createReceipt(models::PaymentReceipt receipt) {
  co_await m_store.collection(QStringLiteral("clubs"))
      .doc(receipt.clubId)
      .collection(QStringLiteral("payment_receipts"))
      .doc(receipt.id)
      .set(receipt.toMap());
}

}  // namespace services
