// The default app and named instances, and the deployment settings file.
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/cloud/cloud_app.h"
#include "platform/cloud/data_folder_lock.h"
#include "platform/prefs/preferences_store.h"
#include "support/cloud_fixture.h"

namespace {

using cloud::CloudApp;
using cloud::DeploymentSettings;
using testsupport::wait;

// Adds nothing to the shared fixture; tests here rely on its default app already running on
// m_settings, and those that replace it start it again before they end.
class CloudAppTest : public testsupport::CloudTest {};

TEST_F(CloudAppTest, NamedInstanceSignsInApartFromTheDefaultApp) {
  auth::AuthClient& main = authClient();
  wait(main.createUserWithEmailAndPassword(QStringLiteral("president@club.ci"), QStringLiteral("secret1")));
  const QString president = main.currentUser()->uid;
  int mainStates = 0;
  QObject context;
  main.subscribe(&context, [&](const auth::AuthState&) { ++mainStates; });
  drainEvents();
  // Zeroed after draining so that the sign-up's own state notifications are not counted against
  // the second instance.
  mainStates = 0;

  CloudApp* second = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  // The first auth state arrives asynchronously, so currentUser is only checked once that state is
  // in.
  waitForFirstState(second->auth());
  EXPECT_FALSE(second->auth().currentUser().has_value()) << "a named instance starts signed out";
  const auto credential =
      wait(second->auth().createUserWithEmailAndPassword(QStringLiteral("tresorier@club.ci"), QStringLiteral("secret2")));
  ASSERT_TRUE(credential.user.has_value());
  EXPECT_NE(credential.user->uid, president);
  // Events are drained before checking, so any notification the second sign-up caused on the
  // default stream has already been delivered.
  drainEvents();
  EXPECT_EQ(main.currentUser()->uid, president);
  EXPECT_EQ(mainStates, 0) << "the default stream never sees the other instance's sign-ins";

  // Both instances share one store.
  wait(second->firestore().doc(QStringLiteral("users/x")).set({{QStringLiteral("a"), 1}}));
  EXPECT_TRUE(wait(firestore().doc(QStringLiteral("users/x")).get()).exists());

  // deleteApp takes the name out of the registry, after which app() gives nullptr for it.
  EXPECT_TRUE(CloudApp::appNames().contains(QStringLiteral("team-account-creator")));
  wait(second->deleteApp());
  drainEvents();
  EXPECT_FALSE(CloudApp::appNames().contains(QStringLiteral("team-account-creator")));
  EXPECT_EQ(CloudApp::app(QStringLiteral("team-account-creator")), nullptr);

  // The officer's account exists and can sign in on its own.
  wait(main.signOut());
  // Signing in on the default app with the second instance's credentials shows both instances use
  // one account store.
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
  // Every group and other bit; a path passes when masking with this leaves no bits.
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  const auto open = [&] {
    // Shutting down first makes every call a fresh start, so the startup tightening runs each
    // time.
    CloudApp::shutdownAll();
    wait(CloudApp::initializeDefault(DeploymentSettings::embeddedDefaults(folder)));
    waitForFirstState(authClient());
    // A document and a preference are written so that every one of the six files exists before it
    // is checked.
    wait(firestore().doc(QStringLiteral("clubs/c1")).set({{QStringLiteral("name"), QStringLiteral("Dojang")}}));
    prefs::PreferencesStore preferences(QDir(folder).filePath(QStringLiteral("preferences.db")));
    wait(preferences.setString(QStringLiteral("k"), QStringLiteral("v")));
    for (const QString& name : files) {
      const QString file = QDir(folder).filePath(name);
      ASSERT_TRUE(QFile::exists(file)) << name.toStdString();
      EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions()) << name.toStdString();
    }
    EXPECT_EQ(QFile::permissions(folder) & others, QFileDevice::Permissions());
    // The owner keeps search permission on the folder, or its own files could not be reached.
    EXPECT_TRUE(QFile::permissions(folder) & QFileDevice::ExeOwner);
  };
  {
    SCOPED_TRACE("created");
    open();
  }
  // Owner read and write, with read for group and others: the open mode a run that did not tighten
  // would leave.
  const auto open644 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  for (const QString& name : files) QFile::setPermissions(QDir(folder).filePath(name), open644);
  // The folder gets execute for everyone as well, so the second open has to clear group and other
  // bits on the folder too.
  QFile::setPermissions(folder, open644 | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
  {
    SCOPED_TRACE("tightened at start");
    open();
  }
}

TEST_F(CloudAppTest, OneDefaultAppAndUniqueNames) {
  // The fixture already started the default app, so a second default is refused.
  EXPECT_THROW(wait(CloudApp::initializeDefault(m_settings)), platform::StateError);
  CloudApp* a = wait(CloudApp::initializeApp(QStringLiteral("one")));
  EXPECT_THROW(wait(CloudApp::initializeApp(QStringLiteral("one"))), platform::StateError);
  // The default app itself cannot be deleted; only named apps can.
  EXPECT_THROW(wait(CloudApp::instance().deleteApp()), platform::StateError);
  // The named app is deleted so its name does not stay registered.
  wait(a->deleteApp());
}

TEST_F(CloudAppTest, DefaultSessionSurvivesARestartNamedOnesDoNot) {
  wait(authClient().createUserWithEmailAndPassword(QStringLiteral("p@club.ci"), QStringLiteral("secret1")));
  CloudApp* named = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  wait(named->auth().createUserWithEmailAndPassword(QStringLiteral("s@club.ci"), QStringLiteral("secret1")));
  // Ends both apps, so the next start has to restore the default session from disk.
  CloudApp::shutdownAll();

  wait(CloudApp::initializeDefault(m_settings));
  // Right after start the restored session is not yet known, so no state has been delivered.
  EXPECT_FALSE(authClient().hasState()) << "the first state is pending at start";
  waitForFirstState(authClient());
  ASSERT_TRUE(authClient().currentUser().has_value());
  EXPECT_EQ(authClient().currentUser()->email, QStringLiteral("p@club.ci"));
  CloudApp* again = wait(CloudApp::initializeApp(QStringLiteral("team-account-creator")));
  waitForFirstState(again->auth());
  // The same name again starts signed out: a named instance's session does not outlive its
  // shutdown.
  EXPECT_FALSE(again->auth().currentUser().has_value());
}

TEST_F(CloudAppTest, InstanceBeforeInitialisationIsAStateError) {
  CloudApp::shutdownAll();
  EXPECT_FALSE(CloudApp::hasDefault());
  EXPECT_THROW(CloudApp::instance(), platform::StateError);
}

// One program at a time on an embedded data folder: the default app holds the
// folder until it is shut down, and a second holder is refused.
TEST_F(CloudAppTest, TheEmbeddedBackEndHoldsItsDataFolder) {
  using cloud::DataFolderError;
  using cloud::DataFolderLock;
  const auto refusal = [](const QString& folder) -> std::optional<DataFolderError::Kind> {
    try {
      // The lock lives only inside the try block, so a successful take is released before the
      // lambda returns nullopt.
      DataFolderLock lock(folder);
    } catch (const DataFolderError& e) {
      EXPECT_EQ(e.folder(), folder);
      return e.kind();
    }
    return std::nullopt;
  };
  // The fixture's own default app still holds its folder at this point.
  EXPECT_EQ(refusal(path()), DataFolderError::Kind::InUse) << "the fixture's default app holds it";
  CloudApp::shutdownAll();
  EXPECT_EQ(refusal(path()), std::nullopt) << "released at shutdown";
  {
    DataFolderLock held(path());
    try {
      // The start must fail with the folder error, not succeed or fail otherwise, while the test
      // holds the lock.
      wait(CloudApp::initializeDefault(m_settings));
      ADD_FAILURE() << "a second program took the folder";
    } catch (const DataFolderError& e) {
      EXPECT_EQ(e.kind(), DataFolderError::Kind::InUse);
      EXPECT_EQ(e.folder(), path());
    }
    // A refused start leaves no default app behind.
    EXPECT_FALSE(CloudApp::hasDefault());
  }
  wait(CloudApp::initializeDefault(m_settings));
  waitForFirstState(authClient());

  // The cloud back end keeps its own order: its data folder holds only a session.
  CloudApp::shutdownAll();
  DeploymentSettings cloudSettings = m_settings;
  cloudSettings.backend = DeploymentSettings::Backend::Cloud;
  // A separate folder keeps the cloud back end from touching the embedded back end's data.
  cloudSettings.dataFolder = path(QStringLiteral("cloud-data"));
  cloudSettings.options.projectId = QStringLiteral("velmaron-test");
  // All three endpoints point at the loopback address, so this start reaches no outside service.
  cloudSettings.storeRestEndpoint = QStringLiteral("http://127.0.0.1:9");
  cloudSettings.authEndpoint = QStringLiteral("http://127.0.0.1:9");
  cloudSettings.secureTokenEndpoint = QStringLiteral("http://127.0.0.1:9");
  wait(CloudApp::initializeDefault(cloudSettings));
  // The cloud back end does not lock its data folder.
  EXPECT_EQ(refusal(cloudSettings.dataFolder), std::nullopt);
  CloudApp::shutdownAll();
  // The embedded default app is started again for the rest of the fixture.
  wait(CloudApp::initializeDefault(m_settings));
}

// Holds the folder named by VELMARON_HELD_FOLDER until killed (run as a child by
// the test below).
TEST(DataFolderHolder, DISABLED_HoldsTheFolder) {
  cloud::DataFolderLock lock(qEnvironmentVariable("VELMARON_HELD_FOLDER"));
  // "held" is printed only after the lock is taken, telling the parent it may test the refusal.
  std::fputs("held\n", stdout);
  // stdout is a pipe to the parent, so it is flushed or the line could stay in the buffer.
  std::fflush(stdout);
  // Never returns, so the lock is never released by normal means; only the kill ends it.
  for (;;) QThread::sleep(1);
}

// A program that crashed leaves its lock file behind; the next one takes it over.
TEST_F(CloudAppTest, ALockLeftByACrashedProgramIsTakenOver) {
  const QString folder = path(QStringLiteral("crashed"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QProcess holder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELMARON_HELD_FOLDER"), folder);
  holder.setProcessEnvironment(env);
  // Runs this same test binary with a filter that selects only the disabled holder test, in a
  // child process.
  holder.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=DataFolderHolder.DISABLED_HoldsTheFolder")});
  ASSERT_TRUE(holder.waitForStarted());
  QByteArray out;
  while (!out.contains("held") && holder.waitForReadyRead(20000)) out += holder.readAllStandardOutput();
  ASSERT_TRUE(out.contains("held")) << "the holder never took the folder";
  EXPECT_THROW(cloud::DataFolderLock{folder}, cloud::DataFolderError) << "held by a running program";

  // A kill runs no destructor, so the lock file stays behind, as checked next.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(cloud::DataFolderLock::kFileName))) << "left behind";
  // A lock file whose holder is no longer running does not block taking the lock.
  EXPECT_NO_THROW(cloud::DataFolderLock{folder});
  DeploymentSettings settings = DeploymentSettings::embeddedDefaults(folder);
  CloudApp::shutdownAll();
  EXPECT_NO_THROW(wait(CloudApp::initializeDefault(settings)));
  CloudApp::shutdownAll();
  wait(CloudApp::initializeDefault(m_settings));
}

#ifdef Q_OS_LINUX
// Takes away, on this thread, what lets the superuser write where its permissions
// say it may not, so that a read-only folder is read-only to this test too.
class WithoutOverrides {
 public:
  WithoutOverrides() {
    // Saves the thread's current capabilities; version 3 spreads 64 capability bits over two
    // 32-bit data words.
    syscall(SYS_capget, &m_header, m_saved);
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[capability / 32].effective &= ~(1u << (capability % 32));
    syscall(SYS_capset, &m_header, reduced);
  }
  // Restores the saved sets, including the effective bits cleared above.
  ~WithoutOverrides() { syscall(SYS_capset, &m_header, m_saved); }

 private:
  // A pid of 0 addresses the calling thread.
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2]{};
};

// A data folder that cannot be written to is refused as such, naming the folder;
// the database in it is not touched.
TEST_F(CloudAppTest, AReadOnlyDataFolderIsRefusedAsSuch) {
  // Only the superuser can hand a folder to another account, and the capability drop below only
  // matters for the superuser.
  if (geteuid() != 0) GTEST_SKIP() << "needs a folder owned by another account, which only the superuser can make";
  const QString folder = path(QStringLiteral("read-only"));
  CloudApp::shutdownAll();
  // A first run with full rights creates the folder and the database in it.
  wait(CloudApp::initializeDefault(DeploymentSettings::embeddedDefaults(folder)));
  wait(firestore().doc(QStringLiteral("clubs/c1")).set({{QStringLiteral("name"), QStringLiteral("Dojang")}}));
  CloudApp::shutdownAll();
  // Another account's folder, open to read only.
  ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
  const QString database = QDir(folder).filePath(QStringLiteral("velmaron.db"));
  // The modification time is kept to show the refused start never wrote to the database.
  const QDateTime modified = QFileInfo(database).lastModified();
  std::optional<cloud::DataFolderError::Kind> kind;
  {
    // For this block, the superuser is held to the folder's permissions like any other account.
    WithoutOverrides reduced;
    try {
      wait(CloudApp::initializeDefault(DeploymentSettings::embeddedDefaults(folder)));
    } catch (const cloud::DataFolderError& e) {
      kind = e.kind();
      EXPECT_EQ(e.folder(), folder);
    }
    // Shutting down inside the block covers a start that wrongly succeeded.
    CloudApp::shutdownAll();
  }
  EXPECT_EQ(kind, cloud::DataFolderError::Kind::NotWritable);
  EXPECT_EQ(QFileInfo(database).lastModified(), modified);
  // Ownership is given back before the default app is started again.
  ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 0, 0), 0);
  wait(CloudApp::initializeDefault(m_settings));
}
#endif

class DeploymentSettingsTest : public testsupport::TempDirTest {
 protected:
  QString writeFile(const QByteArray& text) {
    QFile f(path(QStringLiteral("deployment.json")));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Every call overwrites the same file; the QFile closes and flushes it when destroyed on
    // return, before the caller loads it.
    return f.fileName();
  }
};

TEST_F(DeploymentSettingsTest, MissingFileGivesEmbeddedDefaults) {
  // A missing file is not an error: load falls back to the embedded back end with a data folder
  // and a messaging link endpoint filled in.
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
  // Three kinds of bad input: unparsable JSON, a top level that is not an object, and an unknown
  // back end name; each must throw FormatException.
  for (const QByteArray& bad : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"backend": "mainframe"})")}) {
    EXPECT_THROW(DeploymentSettings::load(writeFile(bad)), platform::FormatException) << bad.constData();
  }
}

}  // namespace
