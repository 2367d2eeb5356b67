#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

#include "models/belt_payment.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"
#include "services/payment_record_writer.h"

namespace services {

// A member's belt examination payments, one record per season and belt.
class BeltPaymentService {
 public:
  explicit BeltPaymentService(store::DocumentStore store = cloud::CloudApp::instance().firestore());

  // The member's record for the season and belt (both trimmed), or none.
  QCoro::Task<std::optional<models::BeltPayment>> getPayment(QString belt, QString clubId, QString season,
                                                             QString studentId);
  // The payment that recordPayment writes, looked up and not yet written, for a caller
  // that writes it in a transaction of its own.
  QCoro::Task<payment_records::PendingPayment<models::BeltPayment>> preparePayment(std::int64_t amount, QString belt,
                                                                                   QString clubId,
                                                                                   models::LocalDateTime paidAt,
                                                                                   QString recordedBy, QString season,
                                                                                   QString studentId);
  // Adds the payment to the member's record for the season and belt, creating it when there
  // is none; returns the record as written, which holds the total paid.
  QCoro::Task<models::BeltPayment> recordPayment(std::int64_t amount, QString belt, QString clubId,
                                                 models::LocalDateTime paidAt, QString recordedBy, QString season,
                                                 QString studentId);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
