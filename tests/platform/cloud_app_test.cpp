// The default app and named instances, and the deployment settings file.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/cloud/cloud_app.h"
#include "platform/prefs/preferences_store.h"
#include "support/cloud_fixture.h"

namespace {

using cloud::CloudApp;
using cloud::DeploymentSettings;
using testsupport::wait;

class CloudAppTest : public testsupport::CloudTest {};

TEST_F(CloudAppTest, NamedInstanceSignsInApartFromTheDefaultApp) {
  auth::AuthClient& main = authClient();
  wait(main.createUserWithEmailAndPassword(QStringLiteral("president@club.ci"), QStringLiteral("secret1")));
  const QString president = main.currentUser()->uid;
  int mainStates = 0;
  QObject context;
  main.subscribe(&context, [&](const auth::AuthState&) { ++mainStates; });
  drainEvents();
  mainStates = 0;

  CloudApp* second = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  waitForFirstState(second->auth());
  EXPECT_FALSE(second->auth().currentUser().has_value()) << "a named instance starts signed out";
  const auto credential =
      wait(second->auth().createUserWithEmailAndPassword(QStringLiteral("tresorier@club.ci"), QStringLiteral("secret2")));
  ASSERT_TRUE(credential.user.has_value());
  EXPECT_NE(credential.user->uid, president);
  drainEvents();
  EXPECT_EQ(main.currentUser()->uid, president);
  EXPECT_EQ(mainStates, 0) << "the default stream never sees the other instance's sign-ins";

  // Both instances share one store.
  wait(second->firestore().doc(QStringLiteral("users/x")).set({{QStringLiteral("a"), 1}}));
  EXPECT_TRUE(wait(firestore().doc(QStringLiteral("users/x")).get()).exists());

  EXPECT_TRUE(CloudApp::appNames().contains(QStringLiteral("team-account-creator")));
  wait(second->deleteApp());
  drainEvents();
  EXPECT_FALSE(CloudApp::appNames().contains(QStringLiteral("team-account-creator")));
  EXPECT_EQ(CloudApp::app(QStringLiteral("team-account-creator")), nullptr);

  // The officer's account exists and can sign in on its own.
  wait(main.signOut());
  wait(main.signInWithEmailAndPassword(QStringLiteral("tresorier@club.ci"), QStringLiteral("secret2")));
  EXPECT_EQ(main.currentUser()->uid, credential.user->uid);
}

// The data folder and every data file (the database, its companions, the
// preferences) are the user's alone: made so, and tightened when an older run left
// them open to others.
TEST_F(CloudAppTest, LocalDataIsTheUsersAlone) {
  const QString folder = path(QStringLiteral("club-data"));
  const QStringList files{QStringLiteral("velmaron.db"), QStringLiteral("velmaron.db-wal"),
                          QStringLiteral("velmaron.db-shm"), QStringLiteral("preferences.db"),
                          QStringLiteral("preferences.db-wal"), QStringLiteral("preferences.db-shm")};
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  const auto open = [&] {
    CloudApp::shutdownAll();
    wait(CloudApp::initializeDefault(DeploymentSettings::embeddedDefaults(folder)));
    waitForFirstState(authClient());
    wait(firestore().doc(QStringLiteral("clubs/c1")).set({{QStringLiteral("name"), QStringLiteral("Dojang")}}));
    prefs::PreferencesStore preferences(QDir(folder).filePath(QStringLiteral("preferences.db")));
    wait(preferences.setString(QStringLiteral("k"), QStringLiteral("v")));
    for (const QString& name : files) {
      const QString file = QDir(folder).filePath(name);
      ASSERT_TRUE(QFile::exists(file)) << name.toStdString();
      EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions()) << name.toStdString();
    }
    EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::ExeOwner);
  };
  {
    SCOPED_TRACE("created");
    open();
  }
  const auto open644 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  for (const QString& name : files) QFile::setPermissions(QDir(folder).filePath(name), open644);
  QFile::setPermissions(folder, open644 | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
  {
    SCOPED_TRACE("tightened at start");
    open();
  }
}

TEST_F(CloudAppTest, OneDefaultAppAndUniqueNames) {
  EXPECT_THROW(wait(CloudApp::initializeDefault(m_settings)), platform::StateError);
  CloudApp* a = wait(CloudApp::initializeApp(QStringLiteral("one")));
  EXPECT_THROW(wait(CloudApp::initializeApp(QStringLiteral("one"))), platform::StateError);
  EXPECT_THROW(wait(CloudApp::instance().deleteApp()), platform::StateError);
  wait(a->deleteApp());
}

TEST_F(CloudAppTest, DefaultSessionSurvivesARestartNamedOnesDoNot) {
  wait(authClient().createUserWithEmailAndPassword(QStringLiteral("p@club.ci"), QStringLiteral("secret1")));
  CloudApp* named = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  wait(named->auth().createUserWithEmailAndPassword(QStringLiteral("s@club.ci"), QStringLiteral("secret1")));
  CloudApp::shutdownAll();

  wait(CloudApp::initializeDefault(m_settings));
  EXPECT_FALSE(authClient().hasState()) << "the first state is pending at start";
  waitForFirstState(authClient());
  ASSERT_TRUE(authClient().currentUser().has_value());
  EXPECT_EQ(authClient().currentUser()->email, QStringLiteral("p@club.ci"));
  CloudApp* again = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  waitForFirstState(again->auth());
  EXPECT_FALSE(again->auth().currentUser().has_value());
}

TEST_F(CloudAppTest, InstanceBeforeInitialisationIsAStateError) {
  CloudApp::shutdownAll();
  EXPECT_FALSE(CloudApp::hasDefault());
  EXPECT_THROW(CloudApp::instance(), platform::StateError);
}

class DeploymentSettingsTest : public testsupport::TempDirTest {
 protected:
  QString writeFile(const QByteArray& text) {
    QFile f(path(QStringLiteral("deployment.json")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  }
};

TEST_F(DeploymentSettingsTest, MissingFileGivesEmbeddedDefaults) {
  const auto s = DeploymentSettings::load(path(QStringLiteral("absent.json")));
  EXPECT_EQ(s.backend, DeploymentSettings::Backend::Embedded);
  EXPECT_FALSE(s.dataFolder.isEmpty());
  EXPECT_EQ(s.messagingLinkEndpoint, QStringLiteral("https://wa.me"));
}

TEST_F(DeploymentSettingsTest, FileNamesTheCloudProjectAndEndpoints) {
  const auto s = DeploymentSettings::load(writeFile(R"({
    "backend": "cloud",
    "cloud": {"apiKey": "k", "appId": "1:2:web:3", "messagingSenderId": "2", "projectId": "velmaron-demo",
              "authDomain": "velmaron-demo.example", "storageBucket": "b", "measurementId": "G-1"},
    "storeRestEndpoint": "http://127.0.0.1:8080",
    "dataFolder": "/tmp/x"
  })"));
  EXPECT_EQ(s.backend, DeploymentSettings::Backend::Cloud);
  EXPECT_EQ(s.options.projectId, QStringLiteral("velmaron-demo"));
  EXPECT_EQ(s.options.measurementId, QStringLiteral("G-1"));
  EXPECT_EQ(s.storeRestEndpoint, QStringLiteral("http://127.0.0.1:8080"));
  EXPECT_EQ(s.dataFolder, QStringLiteral("/tmp/x"));
}

TEST_F(DeploymentSettingsTest, UnreadableFileIsAClearError) {
  for (const QByteArray& bad : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"backend": "mainframe"})")}) {
    EXPECT_THROW(DeploymentSettings::load(writeFile(bad)), platform::FormatException) << bad.constData();
  }
}

}  // namespace
