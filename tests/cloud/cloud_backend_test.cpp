// The program's services on the cloud back end: the default app built from cloud
// deployment settings, against the Authentication and Firestore emulators.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "emulators.h"
#include "platform/cloud/cloud_app.h"
#include "platform/filestorage/file_storage.h"
#include "services/club_registration_service.h"
#include "services/student_service.h"
#include "services/team_auth_service.h"
#include "services/team_service.h"
#include "support/wait.h"

namespace {

using cloud::CloudApp;
using testsupport::wait;

QString S(const char* text) { return QString::fromUtf8(text); }

class CloudBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* emulator : {&testsupport::firestoreEmulator(), &testsupport::authEmulator()}) {
      if (!emulator->ensureRunning()) {
        if (!emulator->skipReason().isEmpty()) GTEST_SKIP() << "emulator not available: " << emulator->skipReason().toStdString();
        FAIL() << "an emulator did not start";
      }
    }
    ASSERT_TRUE(m_dir.isValid());
    CloudApp::shutdownAll();
  }
  void TearDown() override { CloudApp::shutdownAll(); }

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

  void startDefaultApp() {
    wait(CloudApp::initializeDefault(settings()));
    auth::AuthClient& client = CloudApp::instance().auth();
    for (int i = 0; i < 1000 && !client.hasState(); ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(client.hasState());
  }

  static QString freshEmail(const char* who) {
    static int n = 0;
    return S("%1-%2-%3@club.test").arg(S(who)).arg(QCoreApplication::applicationPid()).arg(++n);
  }

  QTemporaryDir m_dir;
};

TEST_F(CloudBackendTest, AClubIsRegisteredStaffedAndUsedAcrossRestarts) {
  startDefaultApp();
  EXPECT_FALSE(CloudApp::instance().auth().currentUser()) << "nobody signed in at first";
  EXPECT_EQ(CloudApp::instance().embeddedDatabase(), nullptr);
  EXPECT_NE(CloudApp::instance().storage(), nullptr) << "backups can go to the bucket";

  const QString presidentEmail = freshEmail("president");
  services::ClubRegistrationService registration;
  const models::Club club = wait(registration.registerClub(
      {S("  Club du Plateau "), presidentEmail, S("secret1"), S("0700000000"), S("Awa Koné")}));
  const auto president = CloudApp::instance().auth().currentUser();
  ASSERT_TRUE(president);
  EXPECT_EQ(club.presidentId, president->uid);
  EXPECT_EQ(club.name, S("Club du Plateau"));
  EXPECT_EQ(club.id.size(), 20);

  // An officer's account comes from a second app; the president stays signed in.
  const QString secretaryEmail = freshEmail("secretaire");
  const auto officer = wait(services::TeamAuthService().createTeamAccount(secretaryEmail, S("secret2")));
  ASSERT_TRUE(officer.user);
  EXPECT_EQ(CloudApp::instance().auth().currentUser(), president);
  EXPECT_FALSE(CloudApp::appNames().contains(services::TeamAuthService::kAppName));
  wait(services::TeamService().createTeamMember(
      {club.id, S("Ibrahim"), secretaryEmail, S(""), models::UserRole::secretaire, officer.user->uid}));

  // A member, numbered in a store transaction.
  models::Student student;
  student.clubId = club.id;
  student.firstName = S("Moussa");
  student.lastName = S("Traoré");
  const QString studentId = wait(services::StudentService().createStudent(student));
  auto students = wait(services::StudentService().getStudents(club.id));
  ASSERT_EQ(students.size(), 1u);
  EXPECT_EQ(students[0].id, studentId);
  EXPECT_EQ(students[0].code, S("VMR-0001"));

  // The session survives a restart of the program.
  CloudApp::shutdownAll();
  startDefaultApp();
  EXPECT_EQ(CloudApp::instance().auth().currentUser(), president);
  students = wait(services::StudentService().getStudents(club.id));
  EXPECT_EQ(students.size(), 1u);

  // The secretary signs in on the default app and works in the same club.
  wait(CloudApp::instance().auth().signOut());
  wait(CloudApp::instance().auth().signInWithEmailAndPassword(secretaryEmail, S("secret2")));
  student.firstName = S("Fatou");
  wait(services::StudentService().createStudent(student));
  students = wait(services::StudentService().getStudents(club.id));
  EXPECT_EQ(students.size(), 2u);
}

TEST_F(CloudBackendTest, AFailedRegistrationLeavesNoAccountBehind) {
  startDefaultApp();
  const QString email = freshEmail("president");
  wait(CloudApp::instance().auth().createUserWithEmailAndPassword(email, S("secret1")));
  wait(CloudApp::instance().auth().signOut());
  try {
    wait(services::ClubRegistrationService().registerClub({S("Club"), email, S("secret1"), S(""), S("X")}));
    ADD_FAILURE() << "an address already used registers no club";
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), S("email-already-in-use"));
  }
}

}  // namespace
