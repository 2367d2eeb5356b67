#pragma once

#include <QDate>
#include <functional>
#include <memory>

#include "models/local_date_time.h"
#include "platform/auth/auth_client.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/store/document_store.h"
#include "services/attendance_service.h"
#include "services/auth_service.h"
#include "services/backup_rest_service.h"
#include "services/club_registration_service.h"
#include "services/club_service.h"
#include "services/financial_dashboard_service.h"
#include "services/financial_debt_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/grade_service.h"
#include "services/payment_receipt_service.h"
#include "services/payment_recording_service.h"
#include "services/statistics_service.h"
#include "services/student_service.h"
#include "services/team_auth_service.h"
#include "services/team_service.h"
#include "services/user_service.h"

namespace filestorage {
class FileStorage;
}

namespace services {

// What one run of the program works on: the document store, the authentication
// client, the file storage, the store's REST access (backups), the deployment
// settings and the clock, and the services built on them. The services are small
// values over these, handed out afresh by each call.
//
// The program makes one when the default cloud app is ready, before the root view
// loads, and keeps it for the whole run: the sign-in pages need the authentication
// client before anyone is signed in, so it exists from the start, signed in or not,
// and follows the client's account. Each page state is handed it (tests) or finds
// it on the QML engine that made it (see pages/components/session_access.h).
// Tests build one over a temporary embedded store, without the default app.
class Session {
 public:
  using Clock = std::function<models::LocalDateTime()>;

  struct Parts {
    store::DocumentStore store;
    // Lives as long as `owner` (or the app the session was made over); none for a
    // session that only reads and writes the store (benchmarks).
    auth::AuthClient* auth = nullptr;
    std::shared_ptr<filestorage::FileStorage> storage;
    cloud::StoreRestAccess rest;
    cloud::DeploymentSettings settings;
    Clock clock = &models::LocalDateTime::now;
    // Opens the short-lived sign-in an officer's account is created on.
    SeparateSignInOpener separateSignIn;
    // Keeps alive what the pieces above live in, when the session owns them.
    std::shared_ptr<void> owner;
  };

  explicit Session(Parts parts);

  // A session over `app` (the default app: its officer accounts are made on named
  // apps beside it).
  static std::shared_ptr<Session> overApp(const cloud::CloudApp& app);

  const Parts& parts() const { return m_parts; }
  const store::DocumentStore& store() const { return m_parts.store; }
  // Throws StateError when the session has none.
  auth::AuthClient& auth() const;
  const std::shared_ptr<filestorage::FileStorage>& storage() const { return m_parts.storage; }
  const cloud::StoreRestAccess& storeRest() const { return m_parts.rest; }
  const cloud::DeploymentSettings& settings() const { return m_parts.settings; }
  models::LocalDateTime now() const { return m_parts.clock(); }
  QDate today() const { return now().date(); }
  const Clock& clock() const { return m_parts.clock; }

  AuthService authService() const { return AuthService(auth()); }
  UserService users() const { return UserService(store()); }
  ClubService clubs() const { return ClubService(store()); }
  ClubRegistrationService clubRegistration() const {
    return ClubRegistrationService(authService(), clubs(), users());
  }
  TeamService team() const { return TeamService(users()); }
  TeamAuthService teamAccounts() const { return TeamAuthService(m_parts.separateSignIn); }
  StudentService students() const { return StudentService(store()); }
  AttendanceService attendance() const { return AttendanceService(store()); }
  GradeService grades() const { return GradeService(store()); }
  StatisticsService statistics() const { return StatisticsService(store()); }
  FinancialSettingsService financialSettings() const { return FinancialSettingsService(store()); }
  FinancialTransactionService financialTransactions() const { return FinancialTransactionService(store()); }
  FinancialDebtService financialDebts() const { return FinancialDebtService(store()); }
  FinancialDashboardService financialDashboard() const { return FinancialDashboardService(store()); }
  PaymentReceiptService paymentReceipts() const { return PaymentReceiptService(store()); }
  PaymentRecordingService paymentRecording() const { return PaymentRecordingService(store()); }
  BackupRestService backups() const { return BackupRestService(auth(), storeRest(), storage()); }

 private:
  Parts m_parts;
};

}  // namespace services
