// A day's attendance saved for every member of a club with 400 days of history, beside
// its floor: plain SQLite doing the same work on a table holding the same rows (the
// day's lookup, then one row per member written in one transaction, with the store's
// file settings and its checkpoints off the commits). Run with --members=N (250 to
// 2,000; 1,000 by default); the targets scale with N, the stall's does not.
#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "attendance_floor.h"
#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "platform/sqlite/background_checkpoints.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "services/attendance_service.h"

namespace {

// Days 0 to 399 are preloaded into both tables; the new-day counters start here, so BM_SaveNewDay
// writes days neither table has, and BM_SaveSameDayAgain rewrites day kStoredDays - 1.
constexpr int kStoredDays = 400;
const QString kClub = QStringLiteral("BenchClub0000000000");

// Read by Club's constructor and by dayStatuses, so main's prepare sets it from the configured
// count before the club is first built.
int members = 1000;

// Pads the number to 19 digits after the letter: memberId(42) is "M", 17 zeros, then "42", 20
// characters in all, so ids sort in member order.
QString memberId(int i) { return QStringLiteral("M%1").arg(i, 19, 10, QLatin1Char('0')); }

// Fixed-width year-month-day text, so day keys compare and sort as text in date order.
QString dayKey(int n) { return QDate(2023, 1, 1).addDays(n).toString(QStringLiteral("yyyy-MM-dd")); }

// Cycles with i: statusOf(m + day) for member 4 on day 2 is index 6 % 3 = 0, "present", so
// neighbouring members and days get different statuses.
const char* statusOf(int i) {
  static const char* statuses[] = {"present", "absent", "late"};
  return statuses[i % 3];
}

// Store-like identifiers for the floor's new rows.
QString plainId(std::mt19937_64& random) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString id(20, Qt::Uninitialized);
  // Each of the 20 characters is alphabet[random() % 62]; 62 leaves out the string's terminating
  // nul.
  for (QChar& c : id) c = QLatin1Char(alphabet[random() % 62]);
  return id;
}

// Both stores live in one temporary folder and hold the same rows under the same ids, so the
// service's save and its floor start from equal tables.
struct Club {
  QTemporaryDir dir;
  std::shared_ptr<store::embedded::EmbeddedStore> engine;
  std::unique_ptr<store::DocumentStore> db;
  std::unique_ptr<platform::sqlite::Database> plain;
  std::unique_ptr<platform::sqlite::BackgroundCheckpoints> plainCheckpoints;
  // Separate day counters: the service's new days go to the store, the floor's to the plain table,
  // each starting just past the preloaded days.
  int nextDay = kStoredDays;
  int nextPlainDay = kStoredDays;
  // A fixed seed makes the ids repeat from run to run; the preload and plainSave draw from this
  // one generator in turn.
  std::mt19937_64 random{20260305};

  Club() {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(dir.filePath(QStringLiteral("club.sqlite"))));
    db = std::make_unique<store::DocumentStore>(engine);
    plain = std::make_unique<platform::sqlite::Database>(dir.filePath(QStringLiteral("plain.sqlite")));
    plainCheckpoints = std::make_unique<platform::sqlite::BackgroundCheckpoints>(*plain);
    // The store's connection sizes: its page cache and its mapping of the file.
    plain->exec("PRAGMA cache_size=-16384");
    // 1073741824 bytes is 1 GiB; the negative cache_size above is read by SQLite as KiB, so 16
    // MiB.
    plain->exec("PRAGMA mmap_size=1073741824");
    // The columns match the store's document fields; the date index serves the floor's lookup of
    // one day's rows.
    plain->exec(R"sql(
      CREATE TABLE attendance (id TEXT PRIMARY KEY, clubId TEXT, studentId TEXT, date TEXT, status TEXT,
        session TEXT, note TEXT, recordedBy TEXT, createdAt TEXT, updatedAt TEXT);
      CREATE INDEX attendance_student ON attendance(studentId);
      CREATE INDEX attendance_date ON attendance(date);
    )sql");
    const store::CollectionReference collection =
        db->collection(QStringLiteral("clubs")).doc(kClub).collection(QStringLiteral("attendance"));
    // Store writes are committed every 5000 rows: at 1000 members the 400,000 rows make 80 full
    // commits and leave none over; at 333 members 133,200 rows make 26 commits with 3,200 left.
    store::WriteBatch batch = db->batch();
    int pending = 0;
    // One plain transaction holds every preload insert; each row takes the id given to its store
    // document, so the tables match row for row.
    plain->writeTransaction([&] {
      for (int day = 0; day < kStoredDays; ++day) {
        const QString key = dayKey(day);
        const QString stamp = key + QStringLiteral("T18:00:00.000");
        for (int m = 0; m < members; ++m) {
          const QString id = plainId(random);
          const QString student = memberId(m);
          const QString status = QString::fromLatin1(statusOf(m + day));
          batch.set(collection.doc(id),
                    store::Map{{"clubId", kClub}, {"studentId", student}, {"date", key}, {"status", status},
                               {"session", nullptr}, {"note", nullptr}, {"recordedBy", nullptr},
                               {"createdAt", stamp}, {"updatedAt", stamp}});
          plain->prepare("INSERT INTO attendance VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?)")
              .bind(1, id)
              .bind(2, kClub)
              .bind(3, student)
              .bind(4, key)
              .bind(5, status)
              .bind(6, stamp)
              .bind(7, stamp)
              .run();
          // waitFor blocks until the commit ends, then a fresh batch starts, so no batch holds
          // more than 5000 writes.
          if (++pending == 5000) {
            QCoro::waitFor(batch.commit());
            batch = db->batch();
            pending = 0;
          }
        }
      }
    });
    // Commits the remainder when the row count is not a multiple of 5000.
    if (pending > 0) QCoro::waitFor(batch.commit());
  }

  // Built on the first call and shared by both benchmarks; main's prepare calls it, so the preload
  // is never timed.
  static Club& get() {
    static Club club;
    return club;
  }
};

// shift moves every member's status: dayStatuses(1) gives member 0 "absent" and member 2
// "present".
services::AttendanceStatuses dayStatuses(int shift) {
  services::AttendanceStatuses statuses;
  statuses.reserve(static_cast<std::size_t>(members));
  for (int m = 0; m < members; ++m) statuses.emplace_back(memberId(m), QString::fromLatin1(statusOf(m + shift)));
  return statuses;
}

// The floor of one save (see plainAttendanceSave); new rows get store-like identifiers.
void plainSave(Club& club, const QString& day, int shift) {
  // New rows take ids from club.random, continuing the sequence the preload drew.
  platform::sqlite::Database& plain = *club.plain;
  bench::plainAttendanceSave(
      plain, day, members, memberId, [shift](int m) { return QString::fromLatin1(statusOf(m + shift)); },
      [&](const QString& student, const QString& status, const QString& now) {
        plain.prepare("INSERT INTO attendance VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?)")
            .bind(1, plainId(club.random))
            .bind(2, kClub)
            .bind(3, student)
            .bind(4, day)
            .bind(5, status)
            .bind(6, now)
            .bind(7, now)
            .run();
      });
}


// A day not saved yet: a new record for every member.
void BM_SaveNewDay(benchmark::State& state) {
  Club& club = Club::get();
  services::AttendanceService service(*club.db);
  std::vector<double> runs;
  double stall = 0;
  for (auto _ : state) {
    // The day is read before the counter moves, so statuses use day + 1: the first run saves day
    // 400 with shift 401.
    const QString day = dayKey(club.nextDay++);
    services::AttendanceStatuses statuses = dayStatuses(club.nextDay);
    bench::FrameGaps frames;
    // Statuses and the frame timer are set up before the clock starts, so only the service's save
    // is timed; the longest gap over all runs is kept.
    const auto start = bench::Clock::now();
    QCoro::waitFor(service.saveAttendanceBatch(kClub, day, std::move(statuses)));
    runs.push_back(bench::msSince(start));
    stall = std::max(stall, frames.stop());
  }
  // Runs after the loop, seven times, each writing a new day into the plain table from its own
  // counter; every member is inserted, and the median is the floor.
  const double floor = bench::medianMs(
      [&] {
        const int day = club.nextPlainDay++;
        plainSave(club, dayKey(day), day);
      },
      7);
  // The target scales with members: 100 ms at 1000, 25 ms at 250, 200 ms at 2000. The stall's
  // target below stays fixed.
  bench::report(state, "attendance save, new day", members, runs, 100.0 * members / 1000, floor);
  bench::reportStall(state, "attendance save, new day", members, stall);
}

// The same day saved again: every member's record found and rewritten.
void BM_SaveSameDayAgain(benchmark::State& state) {
  Club& club = Club::get();
  services::AttendanceService service(*club.db);
  // Day 399 has a row per member in both tables, so each save finds and rewrites every record.
  const QString day = dayKey(kStoredDays - 1);
  int shift = 0;
  std::vector<double> runs;
  double stall = 0;
  for (auto _ : state) {
    // The preload gave day 399 statusOf(m + 399), the same as statusOf(m) since 399 % 3 = 0; shift
    // 1 changes every status, and each later run changes them again.
    services::AttendanceStatuses statuses = dayStatuses(++shift);
    bench::FrameGaps frames;
    const auto start = bench::Clock::now();
    QCoro::waitFor(service.saveAttendanceBatch(kClub, day, std::move(statuses)));
    runs.push_back(bench::msSince(start));
    stall = std::max(stall, frames.stop());
  }
  int plainShift = 0;
  // plainShift also starts at 1, so the floor's runs change the plain rows the same way; every
  // member is found, so each write is an UPDATE.
  const double floor = bench::medianMs([&] { plainSave(club, day, ++plainShift); }, 7);
  bench::report(state, "attendance save, same day again", members, runs, 100.0 * members / 1000, floor);
  bench::reportStall(state, "attendance save, same day again", members, stall);
}

// UseRealTime reports wall time, which counts the work the save waits for off this thread.
BENCHMARK(BM_SaveNewDay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSameDayAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // This club is its own (400 days of one day's records), built at the size asked for.
  bench::MainOptions options;
  // members must be set before Club::get, because the club's constructor loops over that count.
  options.prepare = [] {
    members = bench::LargeClub::configuredMembers();
    Club::get();
  };
  return bench::benchmarkMain(argc, argv, options);
}
