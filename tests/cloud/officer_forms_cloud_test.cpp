// The president's officer form chain on the cloud back end: the officer it creates
// signs in under the security rules, through the sign-in page's own checks.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "emulators.h"
#include "pages/auth/login_page_state.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "pages/team/officer_account_creation.h"
#include "platform/cloud/cloud_app.h"
#include "services/club_registration_service.h"
#include "services/team_auth_service.h"
#include "services/user_service.h"
#include "support/cloud_fixture.h"
#include "support/wait.h"

namespace {

using cloud::CloudApp;
using testsupport::wait;

QString S(const char* text) { return QString::fromUtf8(text); }

class OfficerFormsCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each emulator is checked in turn. One that reports a skip reason skips the test, and one
    // that fails without a reason fails it. Either way SetUp returns before the app is configured.
    for (auto* emulator : {&testsupport::firestoreEmulator(), &testsupport::authEmulator()}) {
      if (!emulator->ensureRunning()) {
        if (!emulator->skipReason().isEmpty())
          GTEST_SKIP() << "emulator not available: " << emulator->skipReason().toStdString();
        FAIL() << "an emulator did not start";
      }
    }
    ASSERT_TRUE(m_dir.isValid());
    // Shuts down any app a previous test left running, so initializeDefault below starts from no
    // app at all.
    CloudApp::shutdownAll();
    cloud::DeploymentSettings s;
    s.backend = cloud::DeploymentSettings::Backend::Cloud;
    s.dataFolder = m_dir.path();
    s.options.apiKey = S("fake-api-key");
    s.options.projectId = S("demo-velmaron");
    s.storeRestEndpoint = testsupport::firestoreEmulator().endpoint();
    // The auth emulator serves each Google API under a path named after the API's host, so the
    // host names are appended to the emulator's endpoint.
    s.authEndpoint = testsupport::authEmulator().endpoint() + S("/identitytoolkit.googleapis.com");
    s.secureTokenEndpoint = testsupport::authEmulator().endpoint() + S("/securetoken.googleapis.com");
    wait(CloudApp::initializeDefault(s));
    auth::AuthClient& client = CloudApp::instance().auth();
    // Pumps events until the auth client has loaded its state. The 1000-round cap keeps a client
    // that never reports state from hanging the test.
    for (int i = 0; i < 1000 && !client.hasState(); ++i) QCoreApplication::processEvents();
    // Records the text of every snackbar message so the test can compare exact wording. TearDown
    // disconnects it because the snackbar instance outlives each fixture.
    m_messages = QObject::connect(&pages::Snackbar::instance(), &pages::Snackbar::messageShown,
                                  [this](const QString& text, const QColor&, int) { messages << text; });
  }
  void TearDown() override {
    QObject::disconnect(m_messages);
    CloudApp::shutdownAll();
  }

  static QString freshEmail(const char* who) {
    static int n = 0;
    return S("%1-form-%2-%3@club.test").arg(S(who)).arg(QCoreApplication::applicationPid()).arg(++n);
  }

  QTemporaryDir m_dir;
  QStringList messages;
  QMetaObject::Connection m_messages;
};

TEST_F(OfficerFormsCloudTest, TheTreasurerCreatedByThePresidentSignsIn) {
  // Registering the club also signs the president in, which the next lines check.
  const models::Club club = wait(testsupport::defaultAppSession()->clubRegistration().registerClub(
      {S("Club des Almadies"), freshEmail("president"), S("secret1"), S("0700000000"), S("Awa Koné")}));
  const auto president = CloudApp::instance().auth().currentUser();
  ASSERT_TRUE(president);

  const QString email = freshEmail("tresorier");
  const std::shared_ptr<services::Session> session = testsupport::defaultAppSession();
  pages::OfficerAccountCreation creation(session->team(), session->teamAccounts());
  // Name, email and phone are padded with spaces so the profile checks below show they were
  // trimmed. On failure, the snackbar messages explain why.
  ASSERT_TRUE(wait(creation.run({models::UserRole::tresorier, club.id, S(" Moussa Sarr "), S(" ") + email,
                                 S(" 77 000 "), S("secret 2")})))
      << messages.join(u'|').toStdString();
  EXPECT_EQ(messages, QStringList{S("Le compte du Trésorier a été créé avec succès.")});
  // The officer account must not replace the president's sign-in, and the app registered under
  // TeamAuthService::kAppName must be gone afterwards.
  EXPECT_EQ(CloudApp::instance().auth().currentUser(), president);
  EXPECT_FALSE(CloudApp::appNames().contains(services::TeamAuthService::kAppName));

  // Signed out, the treasurer signs in through the sign-in page's checks: the profile
  // and the club are read under the treasurer's own sign-in.
  wait(CloudApp::instance().auth().signOut());
  // Only messages raised by the sign-in itself are checked below.
  messages.clear();
  pages::LoginPageState login;
  login.setSession(testsupport::defaultAppSession());
  login.setEmail(email);
  login.setPassword(S("secret 2"));
  login.login();
  QElapsedTimer timer;
  timer.start();
  while (login.busy() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(login.busy());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(pages::Navigator::instance().pages(), QStringList{S("AppShellPage")});
  const auto treasurer = CloudApp::instance().auth().currentUser();
  ASSERT_TRUE(treasurer);
  const auto profile = wait(testsupport::defaultAppSession()->users().getUserProfile(treasurer->uid));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->displayName, S("Moussa Sarr"));
  EXPECT_EQ(profile->email, email);
  // Only the outer spaces are removed: "77 000" keeps its inner space.
  EXPECT_EQ(profile->phone, S("77 000"));
  EXPECT_EQ(profile->role, models::UserRole::tresorier);
  EXPECT_EQ(profile->clubId, club.id);
  EXPECT_TRUE(profile->active);
}

}  // namespace
