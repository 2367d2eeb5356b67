// The program itself, started as a user would with a broken setting: it shows its
// message, waits for the user's OK and then ends with status 1.
//
// The program runs on Qt's VNC platform, which needs no display and lets this test
// press the message box's OK button through the remote framebuffer protocol, as a
// user at the screen would.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// A minimal remote framebuffer client (protocol 3.3, no authentication) that can
// only press keys.
class KeyboardClient {
 public:
  bool connectTo(quint16 port) {
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(1000)) return false;
    if (!read(12).startsWith("RFB ")) return false;
    m_socket.write("RFB 003.003\n");
    const QByteArray security = read(4);
    if (security.size() != 4 || qFromBigEndian<quint32>(security.constData()) != 1) return false;
    m_socket.write(QByteArray(1, '\1'));  // shared session
    const QByteArray init = read(24);     // size, pixel format, name length
    if (init.size() != 24) return false;
    read(qFromBigEndian<quint32>(init.constData() + 20));  // the desktop's name
    return true;
  }

  void press(quint32 keysym) {
    for (const char down : {'\1', '\0'}) {
      QByteArray event(8, '\0');
      event[0] = 4;  // key event
      event[1] = down;
      qToBigEndian<quint32>(keysym, event.data() + 4);
      m_socket.write(event);
    }
    m_socket.flush();
  }

 private:
  QByteArray read(qint64 size) {
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < size && timer.elapsed() < 3000) {
      if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(100)) continue;
      out += m_socket.read(size - out.size());
    }
    return out;
  }

  QTcpSocket m_socket;
};

constexpr quint32 kReturn = 0xff0d;

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class StartupExit : public testsupport::TempDirTest {
 protected:
  // Where the program looks for its settings with XDG_CONFIG_HOME at home/config.
  static QString configFile(const QString& home) {
    return QDir(home).filePath(QStringLiteral("config/Velmaron/deployment.json"));
  }

  static void write(const QString& file, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Starts the program in this test's folder as home, configuration and data
  // folders.
  void start(QProcess& program, quint16 port) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(path()).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:port=%1:size=800x600").arg(port));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(path());
    program.start(QStringLiteral(VELMARON_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(5000));
  }

  // Waits for the start-up message made of `expected`, checks that it waits for the
  // user, presses OK and checks that the program then ends with status 1.
  static void expectFailureThenExit(QProcess& program, quint16 port, const QStringList& expected) {
    QString err;
    QElapsedTimer timer;
    timer.start();
    while (!err.contains(expected.first()) && timer.elapsed() < 10000 && program.state() == QProcess::Running) {
      program.waitForReadyRead(100);
      err += QString::fromUtf8(program.readAllStandardError());
    }
    for (const QString& part : expected) EXPECT_TRUE(err.contains(part)) << part.toStdString() << "\n" << err.toStdString();

    // The message waits for the user.
    EXPECT_FALSE(program.waitForFinished(500)) << "ended before the user saw the message";
    ASSERT_EQ(program.state(), QProcess::Running);

    // OK, pressed as the user would; the box may still be coming up, so press again
    // until the program ends.
    KeyboardClient keyboard;
    timer.restart();
    bool connected = false;
    while (!(connected = keyboard.connectTo(port)) && timer.elapsed() < 5000) program.waitForFinished(100);
    ASSERT_TRUE(connected);
    timer.restart();
    while (program.state() == QProcess::Running && timer.elapsed() < 10000) {
      keyboard.press(kReturn);
      program.waitForFinished(300);
    }
    if (program.state() == QProcess::Running) {
      program.kill();
      program.waitForFinished();
      FAIL() << "still running after OK";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
  }
};

TEST_F(StartupExit, FailedStartShowsItsMessageThenEndsWithStatusOne) {
  struct Case {
    const char* name;
    std::function<void(const QString& home)> prepare;
    QStringList expected;  // parts of the message
    // What must still hold once the program has ended.
    std::function<void(const QString& home)> check = {};
  };
  const auto dataFolder = [](const QString& home) {
    const QString data = QDir(home).filePath(QStringLiteral("club-data"));
    write(configFile(home), QStringLiteral(R"({"dataFolder": "%1"})").arg(data).toUtf8());
    return data;
  };
  const Case cases[] = {
      {"unreadable settings",
       [](const QString& home) { write(configFile(home), "{ not json"); },
       {QStringLiteral("Velmaron n’a pas pu démarrer"), QStringLiteral("config/Velmaron/deployment.json"),
        QStringLiteral("Corrigez ce fichier")}},
      {"unknown back end",
       [](const QString& home) { write(configFile(home), R"({"backend": "mainframe"})"); },
       {QStringLiteral("Back end inconnu"), QStringLiteral("mainframe")}},
      {"database that cannot be opened",
       [](const QString& home) {
         const QString data = QDir(home).filePath(QStringLiteral("club-data"));
         write(configFile(home), QStringLiteral(R"({"dataFolder": "%1"})").arg(data).toUtf8());
         write(QDir(data).filePath(QStringLiteral("velmaron.db")), QByteArray(8192, 'x'));
       },
       {QStringLiteral("la base de données du club ne peut pas être ouverte"),
        QStringLiteral("club-data/velmaron.db"), QStringLiteral("déplacez-le dans un autre dossier"),
        QStringLiteral("copie de sauvegarde")}},
      {"database file emptied while the program was closed",
       [&](const QString& home) { write(QDir(dataFolder(home)).filePath(QStringLiteral("velmaron.db")), {}); },
       {QStringLiteral("la base de données du club ne peut pas être ouverte"),
        QStringLiteral("club-data/velmaron.db"), QStringLiteral("Le fichier est vide")},
       [](const QString& home) {
         EXPECT_EQ(QFileInfo(QDir(home).filePath(QStringLiteral("club-data/velmaron.db"))).size(), 0)
             << "no new club written into it";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(path()).removeRecursively();
    QDir().mkpath(path());
    ASSERT_NO_FATAL_FAILURE(c.prepare(path()));

    const quint16 port = freePort();
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(start(program, port));
    ASSERT_NO_FATAL_FAILURE(expectFailureThenExit(program, port, c.expected));
    if (c.check) c.check(path());
  }
}

// A second program on a data folder already in use says so and ends; once the first
// has crashed, its lock no longer keeps the folder.
TEST_F(StartupExit, SecondProgramOnTheSameDataFolderSaysSoAndEndsWithStatusOne) {
  const QString data = QDir(path()).filePath(QStringLiteral("club-data"));
  write(configFile(path()), QStringLiteral(R"({"dataFolder": "%1"})").arg(data).toUtf8());
  const QString lock = QDir(data).filePath(QStringLiteral("velmaron.lock"));
  const auto waitForLock = [&](QProcess& holder) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(lock) && timer.elapsed() < 20000 && holder.state() == QProcess::Running)
      holder.waitForFinished(50);
    return QFile::exists(lock);
  };

  QProcess first;
  ASSERT_NO_FATAL_FAILURE(start(first, freePort()));
  ASSERT_TRUE(waitForLock(first)) << "the first program never took its data folder";

  const quint16 port = freePort();
  QProcess second;
  ASSERT_NO_FATAL_FAILURE(start(second, port));
  ASSERT_NO_FATAL_FAILURE(expectFailureThenExit(
      second, port,
      {QStringLiteral("Velmaron n’a pas pu démarrer"), QStringLiteral("déjà utilisé par un autre Velmaron"),
       QStringLiteral("club-data")}));
  EXPECT_EQ(first.state(), QProcess::Running) << "the first program goes on";

  // A crash: the lock file stays behind.
  first.kill();
  ASSERT_TRUE(first.waitForFinished(10000));
  ASSERT_TRUE(QFile::exists(lock));
  QProcess third;
  ASSERT_NO_FATAL_FAILURE(start(third, freePort()));
  // It starts: still running a while later, without the message.
  EXPECT_FALSE(third.waitForFinished(3000)) << third.readAllStandardError().toStdString();
  EXPECT_FALSE(QString::fromUtf8(third.readAllStandardError()).contains(QStringLiteral("n’a pas pu démarrer")));
  third.kill();
  third.waitForFinished(10000);
}

}  // namespace
