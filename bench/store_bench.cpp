// The embedded store at the size of a large club, beside the plain SQLite
// operation that does the same work (the floor). Each benchmark reports
// `vs_sqlite`: its time over the floor's, measured in the same run.
#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_store.h"

namespace {

using store::Map;
using store::Value;

constexpr int kMembers = 1000;
constexpr int kRecords = 200000;
const QString kAttendance = QStringLiteral("clubs/club1/attendance");

QString memberId(int i) { return QStringLiteral("member%1").arg(i, 4, 10, QLatin1Char('0')); }
QString dayKey(int d) { return QDate(2022, 1, 1).addDays(d).toString(QStringLiteral("yyyy-MM-dd")); }

Map record(int member, int day, const char* status) {
  return {{QStringLiteral("clubId"), QStringLiteral("club1")},
          {QStringLiteral("studentId"), memberId(member)},
          {QStringLiteral("date"), dayKey(day)},
          {QStringLiteral("status"), QString::fromLatin1(status)},
          {QStringLiteral("session"), Value()},
          {QStringLiteral("note"), Value()},
          {QStringLiteral("recordedBy"), Value()},
          {QStringLiteral("createdAt"), QStringLiteral("2026-03-05T14:07:09.123")},
          {QStringLiteral("updatedAt"), QStringLiteral("2026-03-05T14:07:09.123")}};
}

// One large club in the embedded store and the same rows in a bare SQLite table.
struct LargeClub {
  QTemporaryDir dir;
  std::shared_ptr<store::embedded::EmbeddedStore> engine;
  std::unique_ptr<platform::sqlite::Database> plain;

  LargeClub() {
    engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(dir.filePath(QStringLiteral("club.db"))));
    plain = std::make_unique<platform::sqlite::Database>(dir.filePath(QStringLiteral("plain.db")));
    plain->exec(
        "CREATE TABLE attendance (id TEXT PRIMARY KEY, club TEXT, student TEXT, date TEXT, status TEXT, "
        "session TEXT, note TEXT, recorded_by TEXT, created TEXT, updated TEXT);"
        "CREATE INDEX attendance_student ON attendance(student); CREATE INDEX attendance_date ON attendance(date);");
    std::vector<store::Write> writes;
    for (int r = 0; r < kRecords; ++r) {
      const int member = r % kMembers, day = r / kMembers;
      writes.push_back({store::Write::Op::Set, kAttendance + QStringLiteral("/r%1").arg(r), record(member, day, "present")});
      if (writes.size() == 5000) {
        engine->commitNow(writes);
        writes.clear();
      }
    }
    plain->writeTransaction([&] {
      for (int r = 0; r < kRecords; ++r) insertPlain(QStringLiteral("r%1").arg(r), r % kMembers, r / kMembers, "present");
    });
  }

  void insertPlain(const QString& id, int member, int day, const char* status) {
    plain->prepare("INSERT OR REPLACE INTO attendance VALUES (?, 'club1', ?, ?, ?, NULL, NULL, NULL, ?, ?)")
        .bind(1, id)
        .bind(2, memberId(member))
        .bind(3, dayKey(day))
        .bindText(4, QByteArray(status))
        .bindText(5, QByteArray("2026-03-05T14:07:09.123"))
        .bindText(6, QByteArray("2026-03-05T14:07:09.123"))
        .run();
  }
};

LargeClub& club() {
  static LargeClub instance;
  return instance;
}

template <typename F>
double secondsOf(F&& work, int repeat) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
}

// One member's records among 200,000: a member's attendance history.
void BM_QueryOneMembersRecords(benchmark::State& state) {
  LargeClub& c = club();
  store::QuerySpec q{kAttendance, {{QStringLiteral("studentId"), memberId(421)}}, std::nullopt, std::nullopt};
  std::size_t found = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = c.engine->queryNow(q).size();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = secondsOf(
      [&] {
        auto s = c.plain->prepare("SELECT * FROM attendance WHERE student = ?");
        s.bind(1, memberId(421));
        while (s.step()) benchmark::DoNotOptimize(s.columnText(4));
      },
      50);
  state.counters["documents"] = static_cast<double>(found);
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_QueryOneMembersRecords)->Unit(benchmark::kMillisecond);

// The lookup of one member's record for one day: two equality filters, limit 1.
void BM_QueryMemberAndDay(benchmark::State& state) {
  LargeClub& c = club();
  store::QuerySpec q{kAttendance,
                     {{QStringLiteral("studentId"), memberId(421)}, {QStringLiteral("date"), dayKey(150)}},
                     std::nullopt,
                     1};
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(c.engine->queryNow(q));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = secondsOf(
      [&] {
        auto s = c.plain->prepare("SELECT * FROM attendance WHERE student = ? AND date = ? LIMIT 1");
        s.bind(1, memberId(421)).bind(2, dayKey(150));
        while (s.step()) benchmark::DoNotOptimize(s.columnText(4));
      },
      1000);
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_QueryMemberAndDay)->Unit(benchmark::kMicrosecond);

// A day's records of every member written in one batch (merge over the existing
// day, as a re-save does).
void BM_BatchWriteOneDay(benchmark::State& state) {
  LargeClub& c = club();
  int round = 0;
  double total = 0;
  for (auto _ : state) {
    std::vector<store::Write> writes;
    writes.reserve(kMembers);
    const char* status = (round++ % 2) ? "absent" : "late";
    for (int m = 0; m < kMembers; ++m) {
      writes.push_back({store::Write::Op::Merge, kAttendance + QStringLiteral("/r%1").arg(150 * kMembers + m),
                        record(m, 150, status)});
    }
    const auto start = std::chrono::steady_clock::now();
    c.engine->commitNow(writes);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int plainRound = 0;
  const double floor = secondsOf(
      [&] {
        const char* status = (plainRound++ % 2) ? "absent" : "late";
        c.plain->writeTransaction([&] {
          for (int m = 0; m < kMembers; ++m) c.insertPlain(QStringLiteral("r%1").arg(150 * kMembers + m), m, 150, status);
        });
      },
      5);
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_BatchWriteOneDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
