// A day's attendance for 1,000 members on a large club (200,000 records already
// stored), against the same number of indexed inserts into a bare SQLite table.
#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "services/attendance_service.h"

namespace {

constexpr int kMembers = 1000;
constexpr int kStoredDays = 200;  // 200 days × 1,000 members = 200,000 records
const QString kClub = QStringLiteral("BenchClub0000000000");

using Clock = std::chrono::steady_clock;

QString memberId(int i) { return QStringLiteral("M%1").arg(i, 19, 10, QLatin1Char('0')); }

QString dayKey(int n) { return QDate(2024, 1, 1).addDays(n).toString(QStringLiteral("yyyy-MM-dd")); }

const char* statusOf(int i) {
  static const char* statuses[] = {"present", "absent", "late"};
  return statuses[i % 3];
}

struct LargeClub {
  QTemporaryDir dir;
  std::shared_ptr<store::embedded::EmbeddedStore> engine;
  std::unique_ptr<store::DocumentStore> db;
  int nextDay = kStoredDays;

  LargeClub() {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(dir.filePath(QStringLiteral("club.sqlite"))));
    db = std::make_unique<store::DocumentStore>(engine);
    const QString collection = QStringLiteral("clubs/%1/attendance/").arg(kClub);
    std::vector<store::Write> writes;
    for (int day = 0; day < kStoredDays; ++day) {
      const QString key = dayKey(day);
      const QString stamp = key + QStringLiteral("T18:00:00.000");
      for (int m = 0; m < kMembers; ++m) {
        store::Write w;
        w.op = store::Write::Op::Set;
        w.path = collection + QStringLiteral("D%1M%2").arg(day, 4, 10, QLatin1Char('0')).arg(m, 4, 10, QLatin1Char('0'));
        w.data = store::Map{{"clubId", kClub},       {"studentId", memberId(m)}, {"date", key},
                            {"status", statusOf(m + day)}, {"session", nullptr},     {"note", nullptr},
                            {"recordedBy", nullptr}, {"createdAt", stamp},       {"updatedAt", stamp}};
        writes.push_back(std::move(w));
      }
      if (writes.size() >= 10000) {
        engine->commitNow(writes);
        writes.clear();
      }
    }
    if (!writes.empty()) engine->commitNow(writes);
  }

  static LargeClub& get() {
    static LargeClub club;
    return club;
  }
};

services::AttendanceStatuses dayStatuses(int shift) {
  services::AttendanceStatuses statuses;
  statuses.reserve(kMembers);
  for (int m = 0; m < kMembers; ++m) statuses.emplace_back(memberId(m), QString::fromLatin1(statusOf(m + shift)));
  return statuses;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The floor: 1,000 indexed inserts in one transaction, with the store's own file
// settings (WAL, full synchronous writes).
double sqliteFloorMs() {
  static const double floor = [] {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    check(sqlite3_open(dir.filePath(QStringLiteral("floor.sqlite")).toUtf8().constData(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                       "CREATE TABLE attendance (id INTEGER PRIMARY KEY, student TEXT, date TEXT, status TEXT);"
                       "CREATE INDEX attendance_day ON attendance (date, student);",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO attendance (student, date, status) VALUES (?, ?, ?)", -1, &insert,
                             nullptr),
          db);
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
      const std::string day = dayKey(run).toStdString();
      const auto start = Clock::now();
      check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
      for (int m = 0; m < kMembers; ++m) {
        const std::string student = memberId(m).toStdString();
        sqlite3_bind_text(insert, 1, student.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, day.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, statusOf(m), -1, SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
      }
      check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
      runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }();
  return floor;
}

void report(benchmark::State& state, double totalMs) {
  const double perSave = totalMs / static_cast<double>(state.iterations());
  state.counters["ms_per_save"] = perSave;
  state.counters["sqlite_floor_ms"] = sqliteFloorMs();
  state.counters["ratio_to_sqlite"] = perSave / sqliteFloorMs();
}

// A day not saved yet: 1,000 new records.
void BM_SaveNewDay(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  sqliteFloorMs();
  services::AttendanceService service(*club.db);
  double totalMs = 0;
  for (auto _ : state) {
    const QString day = dayKey(club.nextDay++);
    services::AttendanceStatuses statuses = dayStatuses(club.nextDay);
    const auto start = Clock::now();
    QCoro::waitFor(service.saveAttendanceBatch(kClub, day, std::move(statuses)));
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  report(state, totalMs);
}

// The same day saved again: 1,000 records found and rewritten.
void BM_SaveSameDayAgain(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  sqliteFloorMs();
  services::AttendanceService service(*club.db);
  const QString day = dayKey(kStoredDays - 1);
  int shift = 0;
  double totalMs = 0;
  for (auto _ : state) {
    services::AttendanceStatuses statuses = dayStatuses(++shift);
    const auto start = Clock::now();
    QCoro::waitFor(service.saveAttendanceBatch(kClub, day, std::move(statuses)));
    totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  report(state, totalMs);
}

BENCHMARK(BM_SaveNewDay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSameDayAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
