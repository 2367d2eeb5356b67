#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

#include "models/insurance_payment.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"
#include "services/payment_record_writer.h"

namespace services {

// A member's licence and insurance payments, one record per season.
class InsurancePaymentService {
 public:
  explicit InsurancePaymentService(store::DocumentStore store = cloud::CloudApp::instance().firestore());

  // The member's record for the season (trimmed), or none.
  QCoro::Task<std::optional<models::InsurancePayment>> getPayment(QString clubId, QString season, QString studentId);
  // The payment that recordPayment writes, looked up and not yet written, for a caller
  // that writes it in a transaction of its own.
  QCoro::Task<payment_records::PendingPayment<models::InsurancePayment>> preparePayment(
      std::int64_t amount, QString clubId, models::LocalDateTime paidAt, QString recordedBy, QString season,
      QString studentId);
  // Adds the payment to the member's record for the season, creating it when there
  // is none; returns the record as written, which holds the total paid.
  QCoro::Task<models::InsurancePayment> recordPayment(std::int64_t amount, QString clubId, models::LocalDateTime paidAt,
                                                      QString recordedBy, QString season, QString studentId);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
