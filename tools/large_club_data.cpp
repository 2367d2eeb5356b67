// Writes the benchmarks' large club into a data folder with one officer signed in, so
// that the program and the screenshot tool open on it:
//   velmaron_large_club --out folder [--members 1000] [--role president]
//   tools/screenshot page.png qrc:/Velmaron/VelmaronApp.qml 1280 800 --data folder --page "Présences"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

#include "large_club.h"
#include "platform/cloud/cloud_app.h"

namespace {

QCoro::Task<void> addOfficer(QString clubId, QString role) {
  cloud::CloudApp& app = cloud::CloudApp::instance();
  const auth::UserCredential credential = co_await app.auth().createUserWithEmailAndPassword(
      QStringLiteral("officier@velmaron.sn"), QStringLiteral("velmaron-large"));
  const QString uid = credential.user->uid;
  store::Map club;
  club.insert(QStringLiteral("name"), QStringLiteral("Grand Dojang Velmaron"));
  club.insert(QStringLiteral("presidentId"), uid);
  club.insert(QStringLiteral("createdAt"), QStringLiteral("2021-09-01T10:00:00.000"));
  club.insert(QStringLiteral("active"), true);
  store::Map profile;
  profile.insert(QStringLiteral("uid"), uid);
  profile.insert(QStringLiteral("clubId"), clubId);
  profile.insert(QStringLiteral("email"), QStringLiteral("officier@velmaron.sn"));
  profile.insert(QStringLiteral("displayName"), QStringLiteral("Officier Velmaron"));
  profile.insert(QStringLiteral("phone"), QStringLiteral("770000000"));
  profile.insert(QStringLiteral("role"), role);
  profile.insert(QStringLiteral("active"), true);
  store::DocumentStore db = app.firestore();
  co_await db.doc(QStringLiteral("clubs/") + clubId).set(club);
  co_await db.doc(QStringLiteral("users/") + uid).set(profile);
}

}  // namespace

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
  if (out.isEmpty() || (QDir(out).exists() && !QDir(out).isEmpty())) {
    std::fprintf(stderr, "--out must name a new or empty folder\n");
    return 2;
  }
  QDir().mkpath(out);
  try {
    bench::LargeClub::setMembers(parser.value(QStringLiteral("members")).toInt());
    bench::LargeClub::setFolder(out);
    const QString clubId = bench::LargeClub::get().clubId();
    bool done = false;
    bool ok = false;
    auto run = [](QString folder, QString clubId, QString role, bool* ok, bool* done) -> QCoro::Task<void> {
      try {
        co_await cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(folder));
        co_await addOfficer(clubId, role);
        *ok = true;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
      }
      *done = true;
    }(out, clubId, parser.value(QStringLiteral("role")), &ok, &done);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    cloud::CloudApp::shutdownAll();
    if (!ok) return 1;
    std::printf("large club %s written to %s\n", qPrintable(clubId), qPrintable(out));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
