// The program's services on the cloud back end: the default app built from cloud
// deployment settings, against the Authentication and Firestore emulators.
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "emulators.h"
#include "platform/cloud/cloud_app.h"
#include "platform/filestorage/file_storage.h"
#include "services/attendance_service.h"
#include "services/club_registration_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/grade_service.h"
#include "services/payment_receipt_service.h"
#include "services/payment_record_service.h"
#include "services/payment_recording_service.h"
#include "services/student_service.h"
#include "services/team_auth_service.h"
#include "services/team_service.h"
#include "support/cloud_fixture.h"
#include "support/wait.h"

namespace {

using cloud::CloudApp;
using testsupport::wait;

// Short helper that builds QStrings from UTF-8 literals.
QString S(const char* text) { return QString::fromUtf8(text); }

// Runs the program's services against both emulators. Each test starts with no apps and TearDown
// shuts them all down, so neither the default app nor secondary ones leak into the next test.
class CloudBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing emulator skips or fails the test the same way as the authentication tests.
    // GTEST_SKIP and FAIL return from SetUp, which ends the loop.
    for (auto* emulator : {&testsupport::firestoreEmulator(), &testsupport::authEmulator()}) {
      if (!emulator->ensureRunning()) {
        if (!emulator->skipReason().isEmpty()) GTEST_SKIP() << "emulator not available: " << emulator->skipReason().toStdString();
        FAIL() << "an emulator did not start";
      }
    }
    ASSERT_TRUE(m_dir.isValid());
    // Clears any apps left behind before the test initializes the default one.
    CloudApp::shutdownAll();
  }
  void TearDown() override { CloudApp::shutdownAll(); }

  // Selects the cloud back end with its data folder in the test's temporary folder. The two auth
  // endpoints use the emulator's host-named paths, and the store goes to the Firestore emulator.
  cloud::DeploymentSettings settings() const {
    cloud::DeploymentSettings s;
    s.backend = cloud::DeploymentSettings::Backend::Cloud;
    s.dataFolder = m_dir.path();
    s.options.apiKey = S("fake-api-key");
    // The project the Authentication emulator issues its tokens for.
    s.options.projectId = S("demo-velmaron");
    s.storeRestEndpoint = testsupport::firestoreEmulator().endpoint();
    s.authEndpoint = testsupport::authEmulator().endpoint() + S("/identitytoolkit.googleapis.com");
    s.secureTokenEndpoint = testsupport::authEmulator().endpoint() + S("/securetoken.googleapis.com");
    return s;
  }

  // The auth client's state may arrive after initializeDefault completes, so events are pumped up
  // to 1000 times until hasState turns true. The ASSERT fails the test if it never does.
  void startDefaultApp() {
    wait(CloudApp::initializeDefault(settings()));
    auth::AuthClient& client = CloudApp::instance().auth();
    for (int i = 0; i < 1000 && !client.hasState(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(client.hasState());
  }

  // The who label, the process id and a counter together keep addresses unique across runs against
  // a long-lived emulator.
  static QString freshEmail(const char* who) {
    static int n = 0;
    return S("%1-%2-%3@club.test").arg(S(who)).arg(QCoreApplication::applicationPid()).arg(++n);
  }

  QTemporaryDir m_dir;
};

TEST_F(CloudBackendTest, AClubIsRegisteredStaffedAndUsedAcrossRestarts) {
  startDefaultApp();
  EXPECT_FALSE(CloudApp::instance().auth().currentUser()) << "nobody signed in at first";
  // With the cloud back end there is no embedded database, but a storage is present.
  EXPECT_EQ(CloudApp::instance().embeddedDatabase(), nullptr);
  EXPECT_NE(CloudApp::instance().storage(), nullptr) << "backups can go to the bucket";

  const QString presidentEmail = freshEmail("president");
  services::ClubRegistrationService registration = testsupport::defaultAppSession()->clubRegistration();
  // The club name is passed with spaces around it. Registration trims it and leaves the president
  // signed in.
  const models::Club club = wait(registration.registerClub(
      {S("  Club du Plateau "), presidentEmail, S("secret1"), S("0700000000"), S("Awa Koné")}));
  const auto president = CloudApp::instance().auth().currentUser();
  ASSERT_TRUE(president);
  EXPECT_EQ(club.presidentId, president->uid);
  EXPECT_EQ(club.name, S("Club du Plateau"));
  // Twenty characters is the length of an automatic Firestore document id.
  EXPECT_EQ(club.id.size(), 20);

  // An officer's account comes from a second app; the president stays signed in.
  const QString secretaryEmail = freshEmail("secretaire");
  // createTeamAccount uses a separate app, so the president stays signed in on the default app.
  // The check below shows that app no longer exists afterwards.
  const auto officer = wait(testsupport::defaultAppSession()->teamAccounts().createTeamAccount(secretaryEmail, S("secret2")));
  ASSERT_TRUE(officer.user);
  EXPECT_EQ(CloudApp::instance().auth().currentUser(), president);
  EXPECT_FALSE(CloudApp::appNames().contains(services::TeamAuthService::kAppName));
  // Links the new account's uid to the club with the secretary role, so its later writes in this
  // club can pass the rules.
  wait(testsupport::defaultAppSession()->team().createTeamMember(
      {club.id, S("Ibrahim"), secretaryEmail, S(""), models::UserRole::secretaire, officer.user->uid}));

  // A member, numbered in a store transaction.
  models::Student student;
  student.clubId = club.id;
  student.firstName = S("Moussa");
  student.lastName = S("Traoré");
  const QString studentId = wait(testsupport::defaultAppSession()->students().createStudent(student));
  auto students = wait(testsupport::defaultAppSession()->students().getStudents(club.id));
  ASSERT_EQ(students.size(), 1u);
  EXPECT_EQ(students[0].id, studentId);
  // The club's first member gets code VMR-0001, numbered in a store transaction.
  EXPECT_EQ(students[0].code, S("VMR-0001"));

  // The session survives a restart of the program.
  CloudApp::shutdownAll();
  startDefaultApp();
  EXPECT_EQ(CloudApp::instance().auth().currentUser(), president);
  students = wait(testsupport::defaultAppSession()->students().getStudents(club.id));
  EXPECT_EQ(students.size(), 1u);

  // The secretary signs in on the default app and works in the same club.
  wait(CloudApp::instance().auth().signOut());
  // The secretary's team record lets its createStudent pass the rules, so the club ends with two
  // members.
  wait(CloudApp::instance().auth().signInWithEmailAndPassword(secretaryEmail, S("secret2")));
  student.firstName = S("Fatou");
  wait(testsupport::defaultAppSession()->students().createStudent(student));
  students = wait(testsupport::defaultAppSession()->students().getStudents(club.id));
  EXPECT_EQ(students.size(), 2u);
}

// Each write the program makes, by each role whose pages make it, through the
// services and the security rules.
TEST_F(CloudBackendTest, EveryWriteOfTheProgramPassesTheRulesForItsRoles) {
  // Each role's writes go through the real services. Any refusal by the rules surfaces as an
  // exception from wait and fails the test.
  startDefaultApp();
  auth::AuthClient& auth = CloudApp::instance().auth();
  const QString presidentEmail = freshEmail("president");
  const models::Club club = wait(testsupport::defaultAppSession()->clubRegistration().registerClub(
      {S("Club des Rules"), presidentEmail, S("secret1"), S(""), S("Awa")}));
  struct Officer {
    QString email;
    models::UserRole role;
  };
  const std::vector<Officer> officers = {{freshEmail("secretaire"), models::UserRole::secretaire},
                                         {freshEmail("tresorier"), models::UserRole::tresorier}};
  for (const Officer& o : officers) {
    const auto account = wait(testsupport::defaultAppSession()->teamAccounts().createTeamAccount(o.email, S("secret2")));
    ASSERT_TRUE(account.user);
    wait(testsupport::defaultAppSession()->team().createTeamMember({club.id, S("Officer"), o.email, S(""), o.role, account.user->uid}));
  }

  // Creates a member, reads it back, updates it, records attendance twice and saves a grade
  // change, then returns the new id. If the read-back fails, it records the failure and returns
  // early so the empty optional is never dereferenced.
  const auto membersWork = [&](const QString& who) {
    SCOPED_TRACE(who.toStdString());
    models::Student student;
    student.clubId = club.id;
    student.firstName = who;
    student.lastName = S("Koné");
    const QString studentId = wait(testsupport::defaultAppSession()->students().createStudent(student));
    auto stored = wait(testsupport::defaultAppSession()->students().getStudent(club.id, studentId));
    if (!stored) {
      ADD_FAILURE() << "the new member reads back";
      return studentId;
    }
    stored->phone = S("0700000001");
    wait(testsupport::defaultAppSession()->students().updateStudent(*stored));
    // A new day, then the same day again over the records just made.
    services::AttendanceService attendance = testsupport::defaultAppSession()->attendance();
    // The second batch on the same date writes over the first, so the member still has one
    // attendance record.
    wait(attendance.saveAttendanceBatch(club.id, S("2026-03-05"), {{studentId, S("present")}}));
    wait(attendance.saveAttendanceBatch(club.id, S("2026-03-05"), {{studentId, S("late")}}));
    EXPECT_EQ(wait(attendance.getAttendanceByStudent(club.id, studentId)).size(), 1u);
    models::GradeHistory promotion;
    // The grade history id is the current milliseconds times 1000.
    promotion.id = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    promotion.clubId = club.id;
    promotion.studentId = studentId;
    promotion.previousGrade = S("Blanche");
    promotion.newGrade = S("Jaune");
    promotion.date = models::LocalDateTime::now();
    promotion.createdAt = models::LocalDateTime::now();
    wait(testsupport::defaultAppSession()->grades().saveGradeHistory(promotion));
    return studentId;
  };
  // Gets or creates the club's settings, changes the general fees, records one payment, then
  // records each kind of season payment twice. It returns the journal entry id.
  const auto financeWork = [&](const QString& uid, const QString& studentId) {
    SCOPED_TRACE(uid.toStdString());
    const auto now = models::LocalDateTime::now();
    wait(testsupport::defaultAppSession()->financialSettings().getOrCreateSettings(club.id));
    wait(testsupport::defaultAppSession()->financialSettings().updateGeneralFees(15000, club.id, 40000, 5000));
    // A payment as the payment page records it: the journal entry, the receipt and its
    // number in one commit.
    const QString micros = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    services::PaymentToRecord payment;
    models::FinancialTransaction& entry = payment.entry;
    entry.id = studentId + S("_") + micros;
    entry.clubId = club.id;
    entry.studentId = studentId;
    entry.season = S("2025-2026");
    entry.reference = S("2025-2026");
    entry.amount = 5000;
    entry.transactionDate = now;
    entry.recordedBy = uid;
    models::PaymentReceipt& receipt = payment.receipt;
    receipt.id = S("receipt_") + micros;
    receipt.clubId = club.id;
    receipt.studentId = studentId;
    receipt.season = S("2025-2026");
    receipt.reference = entry.reference;
    receipt.amount = 5000;
    receipt.amountDue = 5000;
    receipt.issuedAt = now;
    receipt.issuedBy = uid;
    payment.record = services::PaymentRecordKind::registration;
    // The journal entry, the receipt and the receipt's number are written in this one
    // recordPayment call.
    wait(testsupport::defaultAppSession()->paymentRecording().recordPayment(payment));
    // Twice each: the first payment makes the record, the second adds to it.
    for (int i = 0; i < 2; ++i) {
      // Every payment service is built on the default app's store. The first pass creates each
      // record and the second adds to it, so both create and update go through the rules.
      const store::DocumentStore db = cloud::CloudApp::instance().firestore();
      const models::SeasonPaymentKey season{.clubId = club.id, .studentId = studentId, .season = S("2025-2026")};
      wait(services::InsurancePaymentService(db).recordPayment(season, 1000, now, uid));
      wait(services::RegistrationPaymentService(db).recordPayment(season, 1000, now, uid));
      wait(services::TrainingPaymentService(db).recordPayment(
          {.clubId = club.id, .studentId = studentId, .season = S("2025-2026"), .month = 3, .year = 2026}, 1000, now,
          uid));
      wait(services::GradePaymentService(db).recordPayment(
          {.clubId = club.id, .studentId = studentId, .season = S("2025-2026"), .grade = S("Jaune")}, 1000, now, uid));
      wait(services::BeltPaymentService(db).recordPayment(
          {.clubId = club.id, .studentId = studentId, .season = S("2025-2026"), .belt = S("Jaune")}, 1000, now, uid));
    }
    return entry.id;
  };

  const QString presidentUid = auth.currentUser()->uid;
  const QString first = membersWork(S("president"));
  const QString entry = financeWork(presidentUid, first);
  // The president deletes its own entry. The single entry left in the history at the end is
  // therefore the treasurer's.
  wait(testsupport::defaultAppSession()->financialTransactions().deleteTransaction(club.id, entry));

  wait(auth.signOut());
  wait(auth.signInWithEmailAndPassword(officers[0].email, S("secret2")));
  // The secretary does members' work only, which adds a second member.
  membersWork(S("secretaire"));

  wait(auth.signOut());
  wait(auth.signInWithEmailAndPassword(officers[1].email, S("secret2")));
  // The treasurer records payments for the president's first member, since this test never has
  // that role create members.
  financeWork(auth.currentUser()->uid, first);
  EXPECT_EQ(wait(testsupport::defaultAppSession()->financialTransactions().getHistory(club.id)).size(), 1u);
  const auto students = wait(testsupport::defaultAppSession()->students().getStudents(club.id));
  ASSERT_EQ(students.size(), 2u);
  QStringList codes{students[0].code, students[1].code};
  codes.sort();
  // The codes are sorted before comparing, because the order getStudents returns is not relied on.
  // VMR-0002 shows the counter carried on across roles.
  EXPECT_EQ(codes, (QStringList{S("VMR-0001"), S("VMR-0002")}));
}

TEST_F(CloudBackendTest, AFailedRegistrationLeavesNoAccountBehind) {
  startDefaultApp();
  const QString email = freshEmail("president");
  // Creating the address beforehand makes the account creation inside registration fail.
  wait(CloudApp::instance().auth().createUserWithEmailAndPassword(email, S("secret1")));
  wait(CloudApp::instance().auth().signOut());
  try {
    wait(testsupport::defaultAppSession()->clubRegistration().registerClub({S("Club"), email, S("secret1"), S(""), S("X")}));
    ADD_FAILURE() << "an address already used registers no club";
  } catch (const platform::CloudException& e) {
    // registerClub passes the authentication code through unchanged.
    EXPECT_EQ(e.code(), S("email-already-in-use"));
  }
}

}  // namespace
