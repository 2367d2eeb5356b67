#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace testsupport {

// A local emulator process on 127.0.0.1, started on first use and stopped when the
// test program ends, so that each test program pays its start-up once.
class Emulator {
 public:
  virtual ~Emulator();

  // True once the emulator answers; false with `skipReason()` when its programs are
  // not installed. A program that is installed but fails to start is a failure, and
  // so is a missing one under CI (CI=true): `skipReason()` is then empty.
  bool ensureRunning();
  const QString& skipReason() const { return m_skipReason; }
  // "http://127.0.0.1:<port>".
  QString endpoint() const;
  quint16 port() const { return m_port; }
  void stop();

 protected:
  // Fills `program` and `arguments`, or returns a reason why it cannot run here.
  virtual QString prepare(QString& program, QStringList& arguments) = 0;
  virtual bool isReady() = 0;
  // Generous: a loaded two-core machine starts the JVM slowly.
  virtual int startTimeoutSeconds() const { return 120; }

  quint16 m_port = 0;

 private:
  std::unique_ptr<QProcess> m_process;
  QString m_skipReason;
  bool m_tried = false;
  bool m_running = false;
};

// Google's Firestore emulator with the project's security rules.
Emulator& firestoreEmulator();
// The Firebase Authentication emulator of firebase-tools.
Emulator& authEmulator();

// A free TCP port on 127.0.0.1.
quint16 freePort();

// Every call gives a new project identifier, so that tests never see each other's data.
QString freshProjectId(const QString& stem);

}  // namespace testsupport
