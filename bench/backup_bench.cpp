// The large club's full backup on the embedded back end, as the backup page runs it:
// the read through the embedded store's REST interface (served in-process, SQL on
// the store's worker), the JSON streamed into gzip off the window's thread, and the
// write to the local file storage. Prints the run's time, its peak memory beside the
// JSON's size, and the longest stall of a 16 ms timer on the window's thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "platform/auth/embedded_auth_client.h"
#include "platform/filestorage/file_storage.h"
#include "platform/http/in_process_route.h"
#include "platform/prefs/preferences_store.h"
#include "platform/store/embedded/embedded_rest_route.h"
#include "services/backup_rest_service.h"

namespace {

using bench::LargeClub;

// A signed-in president of the large club, the REST interface over a connection of
// its own, and the backup service that reads through it.
struct Setup {
  Setup() {
    LargeClub& club = LargeClub::get();
    database = store::embedded::EmbeddedDatabase::open(club.databaseFile());
    store = std::make_shared<store::embedded::EmbeddedStore>(database);
    auth = std::make_unique<auth::EmbeddedAuthClient>(database, auth::EmbeddedAuthConfig{});
    auth->start();
    const QString uid =
        QCoro::waitFor(auth->createUserWithEmailAndPassword(QStringLiteral("president@club.sn"), QStringLiteral("secret1")))
            .user->uid;
    const QString clubPath = QStringLiteral("clubs/") + club.clubId();
    QCoro::waitFor(club.db().doc(clubPath).set({{"name", "Dojang Velmaron"}, {"presidentId", uid}, {"active", true}}));
    QCoro::waitFor(club.db().doc(QStringLiteral("users/") + uid).set(
        {{"uid", uid}, {"clubId", club.clubId()}, {"role", "president"}, {"active", true}}));
    prefs::PreferencesStore::setDefaultFile(folder.filePath(QStringLiteral("prefs.sqlite")));
    const QString endpoint = QStringLiteral("http://embedded-store.invalid");
    auto route = std::make_shared<store::embedded::EmbeddedRestRoute>(store, QStringLiteral("velmaron-local"));
    storage = std::make_shared<filestorage::LocalFileStorage>(folder.filePath(QStringLiteral("storage")));
    service = std::make_unique<services::BackupRestService>(
        *auth, cloud::StoreRestAccess{endpoint, QStringLiteral("velmaron-local"),
                                      std::make_shared<http::InProcessHttpClient>(endpoint, route)},
        storage);
  }

  QTemporaryDir folder;
  std::shared_ptr<store::embedded::EmbeddedDatabase> database;
  std::shared_ptr<store::embedded::EmbeddedStore> store;
  std::unique_ptr<auth::EmbeddedAuthClient> auth;
  std::shared_ptr<filestorage::LocalFileStorage> storage;
  std::unique_ptr<services::BackupRestService> service;
};

Setup& setup() {
  static Setup s;
  return s;
}

// Plain SQLite reading every row of the same collections: the floor.
double floorMs() {
  platform::sqlite::Database& plain = LargeClub::get().plain();
  return bench::medianMs(
      [&] {
        for (const char* sql : {"SELECT * FROM students", "SELECT * FROM attendance", "SELECT * FROM financial_transactions",
                                "SELECT * FROM insurance_payments", "SELECT * FROM registration_payments",
                                "SELECT * FROM training_payments", "SELECT * FROM grade_payments",
                                "SELECT * FROM belt_payments", "SELECT * FROM financial_settings"})
          benchmark::DoNotOptimize(bench::readRows(plain, sql));
      },
      3);
}

// The whole cloud backup (read, JSON, gzip, write) with a frame timer ticking.
void BM_FullBackup(benchmark::State& state) {
  Setup& s = setup();
  const QString clubId = LargeClub::get().clubId();
  std::vector<double> runs;
  double longestGapMs = 0;
  double peakBytes = 0;
  for (auto _ : state) {
    bench::startPeak();
    const double before = bench::resident().now;
    QElapsedTimer sinceTick;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    double gap = 0;
    QObject::connect(&frame, &QTimer::timeout, [&] {
      gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    const auto begin = bench::Clock::now();
    sinceTick.start();
    frame.start();
    const services::SavedBackup saved = QCoro::waitFor(s.service->uploadCloudBackup(clubId));
    gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    frame.stop();
    runs.push_back(bench::msSince(begin));
    longestGapMs = std::max(longestGapMs, gap);
    peakBytes = std::max(peakBytes, bench::resident().peak - before);
    QFile::remove(s.storage->root() + u'/' + saved.location);
  }
  // The JSON's size, once, after the measured runs.
  const auto map = QCoro::waitFor(s.service->buildBackupData(clubId));
  const double jsonBytes = static_cast<double>(services::BackupRestService::toJsonText(map).size());
  state.counters["json_mb"] = jsonBytes / 1e6;
  state.counters["peak_mb"] = peakBytes / 1e6;
  state.counters["peak_vs_json"] = jsonBytes > 0 ? peakBytes / jsonBytes : 0;
  state.counters["longest_gap_ms"] = longestGapMs;
  bench::report(state, "full backup: read, JSON, gzip, write", LargeClub::get().members(), runs, 5000, floorMs());
}
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Its parts: the read alone, then the JSON and gzip of its map.
void BM_BackupParts(benchmark::State& state) {
  Setup& s = setup();
  const QString clubId = LargeClub::get().clubId();
  std::vector<double> reads, packs;
  for (auto _ : state) {
    auto begin = bench::Clock::now();
    const auto map = QCoro::waitFor(s.service->buildBackupData(clubId));
    reads.push_back(bench::msSince(begin));
    begin = bench::Clock::now();
    benchmark::DoNotOptimize(services::BackupRestService::compress(map));
    packs.push_back(bench::msSince(begin));
  }
  bench::report(state, "backup read through the REST interface", LargeClub::get().members(), reads, 4000, floorMs());
  bench::report(state, "backup JSON streamed into gzip", LargeClub::get().members(), packs, 2000, 0);
}
BENCHMARK(BM_BackupParts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::runLargeClubBenchmarks(argc, argv, setup);
}
