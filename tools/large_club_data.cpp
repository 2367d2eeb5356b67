// Writes the benchmarks' large club into a data folder with one officer signed in, so
// that the program and the screenshot tool open on it:
//   velmaron_large_club --out folder [--members 1000] [--role president]
//   tools/screenshot page.png qrc:/Velmaron/VelmaronApp.qml 1280 800 --data folder --page Attendance
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

#include "large_club.h"
#include "platform/cloud/cloud_app.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("out"), QStringLiteral("New data folder."), QStringLiteral("folder")});
  parser.addOption({QStringLiteral("members"), QStringLiteral("Members (250 to 2,000)."), QStringLiteral("n"),
                    QStringLiteral("1000")});
  parser.addOption({QStringLiteral("role"), QStringLiteral("The signed-in officer's role."), QStringLiteral("role"),
                    QStringLiteral("president")});
  parser.process(application);
  const QString out = parser.value(QStringLiteral("out"));
  // An existing folder that already holds files is refused with exit code 2 before anything is
  // created, so an earlier data set is never mixed into the new one.
  if (out.isEmpty() || (QDir(out).exists() && !QDir(out).isEmpty())) {
    std::fprintf(stderr, "--out must name a new or empty folder\n");
    return 2;
  }
  QDir().mkpath(out);
  try {
    // The member count goes through toInt(), which yields 0 for text that is not a number, and
    // nothing here checks it against the range shown in the help text.
    bench::LargeClub::setMembers(parser.value(QStringLiteral("members")).toInt());
    bench::LargeClub::setFolder(out);
    const QString clubId = bench::LargeClub::get().clubId();
    bool done = false;
    bool ok = false;
    // The arguments are taken by value so that copies live in the coroutine frame. The results
    // come back through pointers to locals that outlive the event loop below.
    auto run = [](QString folder, QString clubId, QString role, bool* ok, bool* done) -> QCoro::Task<void> {
      try {
        const bench::Officer officer{QStringLiteral("officier@velmaron.sn"), QStringLiteral("Officier Velmaron"), role};
        co_await bench::openWithSignedInOfficer(folder, clubId, officer);
        *ok = true;
      } catch (const std::exception& e) {
        // The error is reported inside the coroutine so that it does not escape the task, and done
        // is still set afterwards so the waiting loop ends.
        std::fprintf(stderr, "%s\n", e.what());
      }
      *done = true;
    }(out, clubId, parser.value(QStringLiteral("role")), &ok, &done);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Shutdown runs whether or not the coroutine succeeded, and only then is the exit code chosen.
    cloud::CloudApp::shutdownAll();
    if (!ok) return 1;
    std::printf("large club %s written to %s\n", qPrintable(clubId), qPrintable(out));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
