#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/local_date_time.h"
#include "models/payment_record.h"
#include "platform/store/document_store.h"
#include "services/payment_record_writer.h"

namespace services {

// A member's payment records of one kind (see models::PaymentRecord), one record per key:
// a payment adds to the record of its key, or creates it. The key's season and text
// parts are trimmed.
template <typename Kind>
class PaymentRecordService {
 public:
  using Record = models::PaymentRecord<Kind>;
  using Key = typename Kind::Key;

  explicit PaymentRecordService(store::DocumentStore store);

  // The member's record for the key, or none.
  QCoro::Task<std::optional<Record>> getPayment(Key key);
  // The payment that recordPayment writes, looked up and not yet written, for a caller
  // that writes it in a transaction of its own.
  QCoro::Task<payment_records::PendingPayment<Record>> preparePayment(Key key, std::int64_t amount,
                                                                      models::LocalDateTime paidAt, QString recordedBy);
  // Adds the payment to the member's record for the key, creating it when there is
  // none; returns the record as written, which holds the total paid.
  QCoro::Task<Record> recordPayment(Key key, std::int64_t amount, models::LocalDateTime paidAt, QString recordedBy);

 protected:
  store::CollectionReference records(const QString& clubId) const;

  store::DocumentStore m_store;
};

// A member's licence and insurance payments, and registration payments, one record per season.
using InsurancePaymentService = PaymentRecordService<models::InsurancePaymentKind>;
using RegistrationPaymentService = PaymentRecordService<models::RegistrationPaymentKind>;
// Grade examination payments, one record per season and grade; belt examination
// payments, one per season and belt.
using GradePaymentService = PaymentRecordService<models::GradePaymentKind>;
using BeltPaymentService = PaymentRecordService<models::BeltPaymentKind>;

extern template class PaymentRecordService<models::InsurancePaymentKind>;
extern template class PaymentRecordService<models::RegistrationPaymentKind>;
extern template class PaymentRecordService<models::TrainingPaymentKind>;
extern template class PaymentRecordService<models::GradePaymentKind>;
extern template class PaymentRecordService<models::BeltPaymentKind>;

// A member's monthly training fees, one record per season, month and year.
class TrainingPaymentService : public PaymentRecordService<models::TrainingPaymentKind> {
 public:
  using PaymentRecordService::PaymentRecordService;

  // Every training record of the member, of all seasons, in the store's order.
  QCoro::Task<std::vector<models::TrainingPayment>> getStudentPayments(QString clubId, QString studentId);
};

}  // namespace services
