#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/training_payment.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"
#include "services/payment_record_writer.h"

namespace services {

// A member's monthly training fees, one record per season, month and year.
class TrainingPaymentService {
 public:
  explicit TrainingPaymentService(store::DocumentStore store = cloud::CloudApp::instance().firestore());

  // The member's record for the season (trimmed), month and year, or none.
  QCoro::Task<std::optional<models::TrainingPayment>> getPayment(QString clubId, std::int64_t month, QString season,
                                                                 QString studentId, std::int64_t year);
  // The payment that recordPayment writes, looked up and not yet written, for a caller
  // that writes it in a transaction of its own.
  QCoro::Task<payment_records::PendingPayment<models::TrainingPayment>> preparePayment(
      std::int64_t amount, QString clubId, std::int64_t month, models::LocalDateTime paidAt, QString recordedBy,
      QString season, QString studentId, std::int64_t year);
  // Adds the payment to the member's record for the season, month and year, creating it when there
  // is none; returns the record as written, which holds the total paid.
  QCoro::Task<models::TrainingPayment> recordPayment(std::int64_t amount, QString clubId, std::int64_t month,
                                                     models::LocalDateTime paidAt, QString recordedBy, QString season,
                                                     QString studentId, std::int64_t year);
  // Every training record of the member, of all seasons, in the store's order.
  QCoro::Task<std::vector<models::TrainingPayment>> getStudentPayments(QString clubId, QString studentId);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
