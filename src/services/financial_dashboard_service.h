#pragma once

#include <QCoroTask>
#include <QString>

#include "models/financial_dashboard.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"
#include "services/financial_debt_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace services {

// The season's money figures of the whole club.
class FinancialDashboardService {
 public:
  explicit FinancialDashboardService(store::DocumentStore store);

  // Fails when the season's journal cannot be read. When the members' debts cannot be
  // summed, the dashboard comes back without an outstanding total.
  QCoro::Task<models::FinancialDashboard> getSeasonDashboard(QString clubId, QString season);

 private:
  store::DocumentStore m_store;
  FinancialTransactionService m_transactions;
  FinancialDebtService m_debts;
  StudentService m_students;
};

}  // namespace services
