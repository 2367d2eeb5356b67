#pragma once

#include <QCoroTask>

#include "models/payment_receipt.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Writes the receipts of payments; nothing reads them back.
class PaymentReceiptService {
 public:
  explicit PaymentReceiptService(store::DocumentStore store = cloud::CloudApp::instance().firestore());

  // Writes the receipt under its identifier, replacing any receipt stored there.
  QCoro::Task<void> createReceipt(models::PaymentReceipt receipt);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
