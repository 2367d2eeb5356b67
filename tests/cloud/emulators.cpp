/*
 * Starts the Firestore and Authentication emulators as child processes for the cloud tests, at
 * most once per test program. Each subclass's prepare picks a free port and builds the command
 * line, or returns the reason it cannot run here. The base class's ensureRunning then launches the
 * process and polls isReady until the emulator answers over HTTP or the start timeout passes. Both
 * emulators are function-local statics. A gtest environment registered during static
 * initialization stops them when the run ends, and a listener prints a line for runs that passed
 * only because cases were skipped.
 */
#include "emulators.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace testsupport {

namespace {

// Default location of the emulator jar, used when the environment variable read in prepare is not
// set.
const char* kFirestoreJar = "/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud-firestore-emulator.jar";

// A GET that answers at all (any status) within a second.
bool answers(const QUrl& url) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(QNetworkRequest(url));
  QElapsedTimer timer;
  timer.start();
  while (!reply->isFinished() && timer.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Any HTTP status, even an error status, counts as an answer. A reply that finished without a
  // status, such as a refused connection, means the emulator is not ready.
  const bool ok = reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  // Stops a reply that is still pending after the second, before the manager that owns it goes out
  // of scope.
  reply->abort();
  reply->deleteLater();
  QCoreApplication::processEvents();
  return ok;
}

class FirestoreEmulator : public Emulator {
 protected:
  QString prepare(QString& program, QStringList& arguments) override {
    QString jar = qEnvironmentVariable("VELMARON_FIRESTORE_EMULATOR_JAR", QString::fromLatin1(kFirestoreJar));
    if (!QFile::exists(jar))
      return QStringLiteral("the Firestore emulator is not installed (package google-cloud-cli-firestore-emulator)");
    program = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (program.isEmpty()) return QStringLiteral("no Java runtime to run the Firestore emulator");
    // The port is chosen here, so endpoint() only means something after prepare has run.
    m_port = freePort();
    arguments << QStringLiteral("-cp") << jar << QStringLiteral("com.google.cloud.datastore.emulator.firestore.CloudFirestore")
              << QStringLiteral("--host") << QStringLiteral("127.0.0.1") << QStringLiteral("--port")
              << QString::number(m_port) << QStringLiteral("--project_id") << QStringLiteral("demo-velmaron")
              << QStringLiteral("--rules") << QStringLiteral(VELMARON_SOURCE_DIR "/deploy/firestore.rules");
    return {};
  }
  // Ready as soon as the root path returns any HTTP status.
  bool isReady() override { return answers(QUrl(endpoint() + QStringLiteral("/"))); }
};

class AuthEmulator : public Emulator {
 protected:
  QString prepare(QString& program, QStringList& arguments) override {
    const QString cli = qEnvironmentVariable(
        "VELMARON_FIREBASE_TOOLS_CLI",
        QStringLiteral(VELMARON_SOURCE_DIR "/tools/cloud-emulators/node_modules/firebase-tools/lib/bin/firebase.js"));
    if (!QFile::exists(cli)) return QStringLiteral("firebase-tools is not installed (run scripts/setup)");
    program = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (program.isEmpty()) return QStringLiteral("no Node.js to run the Authentication emulator");
    m_port = freePort();
    // The directory is a member so that firebase.json lives as long as the emulator object whose
    // process reads it.
    m_config = std::make_unique<QTemporaryDir>();
    QFile json(m_config->filePath(QStringLiteral("firebase.json")));
    if (!json.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the emulator configuration");
    // The hub and the logging port too, so that two runs side by side do not clash.
    json.write(QStringLiteral(R"({"emulators":{"auth":{"host":"127.0.0.1","port":%1},)"
                              R"("hub":{"host":"127.0.0.1","port":%2},"logging":{"host":"127.0.0.1","port":%3},)"
                              R"("ui":{"enabled":false}}})")
                   .arg(m_port)
                   .arg(freePort())
                   .arg(freePort())
                   .toUtf8());
    json.close();
    arguments << cli << QStringLiteral("emulators:start") << QStringLiteral("--only") << QStringLiteral("auth")
              << QStringLiteral("--project") << QStringLiteral("demo-velmaron") << QStringLiteral("--config")
              << json.fileName();
    return {};
  }
  bool isReady() override { return answers(QUrl(endpoint() + QStringLiteral("/"))); }

 private:
  std::unique_ptr<QTemporaryDir> m_config;
};

// Stops the emulators when the test program ends.
class EmulatorEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    authEmulator().stop();
    firestoreEmulator().stop();
  }
};

// Says, in a line CTest looks for, that a run passed only because cases were skipped,
// so that CTest reports the run as skipped rather than passed. A run with a failure
// prints nothing and fails.
class SkipReport : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (unit.Passed() && unit.skipped_test_count() > 0)
      std::printf("\nCLOUD TESTS SKIPPED: %d cases could not run here\n", unit.skipped_test_count());
  }
};

// Runs during static initialization, before main, so the environment and the listener are in place
// however gtest is started. gtest takes ownership of both objects.
const bool registered = [] {
  ::testing::AddGlobalTestEnvironment(new EmulatorEnvironment);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReport);
  return true;
}();

// Continuous integration installs the emulators, so there a missing one is a fault.
bool requiredHere() { return qEnvironmentVariable("CI") == u"true"; }

}  // namespace

// Stopping here also covers the function-local statics if TearDown did not run.
Emulator::~Emulator() { stop(); }

QString Emulator::endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

bool Emulator::ensureRunning() {
  // Only the first call does the work. Later calls repeat its outcome, so a skipped or failed
  // start is never retried, not even after stop().
  if (m_tried) return m_running;
  m_tried = true;
  QString program;
  QStringList arguments;
  m_skipReason = prepare(program, arguments);
  if (!m_skipReason.isEmpty()) {
    // Under CI a missing program is a test failure. The reason is cleared so that callers find an
    // empty skipReason and do not report a skip.
    if (requiredHere()) {
      ADD_FAILURE() << "CI=true and " << m_skipReason.toStdString();
      m_skipReason.clear();
    }
    return false;
  }
  m_process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // No update check, no prompts, no usage reports.
  env.insert(QStringLiteral("CI"), QStringLiteral("true"));
  // An empty value replaces whatever the parent environment had for this variable.
  env.insert(QStringLiteral("FIREBASE_CLI_EXPERIMENTS"), QString());
  m_process->setProcessEnvironment(env);
  // Merged channels let the readAll below show stdout and stderr together when start-up fails.
  m_process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
  // An emulator outlives no test program, even one that crashed.
  m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
  m_process->start(program, arguments);
  // waitForStarted only means the process was launched; readiness is polled separately below.
  if (!m_process->waitForStarted(10000)) {
    ADD_FAILURE() << "cannot start " << program.toStdString() << ": " << m_process->errorString().toStdString();
    return false;
  }
  QDeadlineTimer deadline{std::chrono::seconds{startTimeoutSeconds()}};
  while (!deadline.hasExpired()) {
    // A process that has exited is not waited on until the deadline: the loop stops at once and
    // its output is reported.
    if (m_process->state() != QProcess::Running) break;
    if (isReady()) {
      m_running = true;
      return true;
    }
    // With the 120 s default and each isReady taking up to 1 s, the emulator is polled every 0.1
    // to about 1.1 s.
    QThread::msleep(100);
  }
  ADD_FAILURE() << "the emulator did not start: " << m_process->readAll().toStdString();
  stop();
  return false;
}

// Sends terminate and waits up to 10 s, then kills and waits up to 5 s more. A second call with no
// process returns at once.
void Emulator::stop() {
  if (!m_process) return;
  if (m_process->state() != QProcess::NotRunning) {
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
      m_process->kill();
      m_process->waitForFinished(5000);
    }
  }
  m_process.reset();
  // m_tried stays true, so a later ensureRunning returns false and does not start the emulator
  // again.
  m_running = false;
}

Emulator& firestoreEmulator() {
  static FirestoreEmulator emulator;
  return emulator;
}

Emulator& authEmulator() {
  static AuthEmulator emulator;
  return emulator;
}

// Listening on port 0 makes the system pick an unused loopback port. The server closes when it
// goes out of scope, and the number is passed on to the emulator.
quint16 freePort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

QString freshProjectId(const QString& stem) {
  static int counter = 0;
  // For example, stem "conformance" in process 4242 gives demo-conformance-4242-1, then -2. The
  // pid keeps test programs that run side by side apart.
  return QStringLiteral("demo-%1-%2-%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter);
}

}  // namespace testsupport
