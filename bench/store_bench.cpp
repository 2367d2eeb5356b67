// The embedded store at the size of a large club, beside the plain SQLite
// operation that does the same work on the same rows (the floor): the same rows
// found through an index, every column read as the store hands values over (texts
// as QString), the same rows read and rewritten in one durable transaction. Run
// with --members=N (250 to 2,000; 1,000 by default). Each benchmark reports
// `floor_ms` and `vs_sqlite`, its time over the floor's, measured in the same run,
// and a closing table gives each operation's median time beside its target (a
// multiple of its floor) and its floor.
#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <QCoreApplication>
#include <chrono>
#include <memory>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "platform/store/embedded/embedded_store.h"

namespace {

using store::Map;
using store::Value;
using Clock = std::chrono::steady_clock;

QString collectionPath(const char* name) {
  return QStringLiteral("clubs/%1/%2").arg(bench::LargeClub::get().clubId(), QLatin1String(name));
}

store::QuerySpec query(const char* collection, std::vector<store::Filter> filters = {}) {
  store::QuerySpec q;
  q.collectionPath = collectionPath(collection);
  q.filters = std::move(filters);
  return q;
}

Map record(const QString& student, const QString& day, const char* status) {
  return {{QStringLiteral("clubId"), bench::LargeClub::get().clubId()},
          {QStringLiteral("studentId"), student},
          {QStringLiteral("date"), day},
          {QStringLiteral("status"), QString::fromLatin1(status)},
          {QStringLiteral("session"), Value()},
          {QStringLiteral("note"), Value()},
          {QStringLiteral("recordedBy"), Value()},
          {QStringLiteral("createdAt"), QStringLiteral("2026-03-05T14:07:09.123")},
          {QStringLiteral("updatedAt"), QStringLiteral("2026-03-05T14:07:09.123")}};
}

// Reads every column of every row: texts as QString, numbers as numbers.
std::size_t readRows(platform::sqlite::Statement& s) {
  std::size_t rows = 0;
  const int columns = s.columnCount();
  while (s.step()) {
    for (int c = 0; c < columns; ++c) {
      switch (s.columnType(c)) {
        case SQLITE_TEXT: benchmark::DoNotOptimize(s.columnText(c)); break;
        case SQLITE_INTEGER: benchmark::DoNotOptimize(s.columnInt(c)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(s.columnDouble(c)); break;
        default: break;
      }
    }
    ++rows;
  }
  return rows;
}

template <typename F>
double secondsOf(F&& work, int repeat) {
  const auto start = Clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double>(Clock::now() - start).count() / repeat;
}

// Times `work` over the benchmark's iterations and reports it against `floor`,
// timed `repeat` times just before them and as many just after: the machine's speed
// drifts over seconds, and the mean of the two falls where the benchmark ran. The
// closing table's line holds the median run beside `targetRatio` times the floor.
template <typename F, typename G>
void measure(benchmark::State& state, const std::string& operation, double targetRatio, F&& work, G&& floorWork,
             int repeat) {
  const double before = secondsOf(floorWork, repeat);
  double total = 0;
  std::vector<double> runsMs;
  for (auto _ : state) {
    const auto start = Clock::now();
    work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total += seconds;
    runsMs.push_back(seconds * 1000);
  }
  const double floor = (before + secondsOf(floorWork, repeat)) / 2;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
  bench::report(state, operation, bench::LargeClub::get().members(), runsMs, targetRatio * floor * 1000,
                floor * 1000);
}

// One member's records among 200,000: a member's attendance history.
void BM_QueryOneMembersRecords(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString member = c.studentIds()[421];
  const auto q = query("attendance", {{QStringLiteral("studentId"), member}});
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT * FROM attendance WHERE studentId = ?");
    s.bind(1, member);
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "one member's records", 2, [&] { found = c.engine().queryNow(q).size(); }, floor, 200);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryOneMembersRecords)->Unit(benchmark::kMicrosecond);

// The lookup of one member's record for one day: two equality filters, limit 1.
void BM_QueryMemberAndDay(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString member = c.studentIds()[421];
  const QString day = c.attendanceDays()[150];
  auto q = query("attendance", {{QStringLiteral("studentId"), member}, {QStringLiteral("date"), day}});
  q.limit = 1;
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT * FROM attendance WHERE studentId = ? AND date = ? LIMIT 1");
    s.bind(1, member).bind(2, day);
    benchmark::DoNotOptimize(readRows(s));
  };
  measure(state, "a member's record of a day", 2, [&] { benchmark::DoNotOptimize(c.engine().queryNow(q)); }, floor,
          2000);
}
BENCHMARK(BM_QueryMemberAndDay)->Unit(benchmark::kMicrosecond);

// A read that finds nothing: the round trip to the store's worker thread.
void BM_EmptyRead(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString path = collectionPath("attendance") + QStringLiteral("/missing");
  for (auto _ : state) benchmark::DoNotOptimize(c.engine().getNow(path));
}
BENCHMARK(BM_EmptyRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same read as a page makes it: awaited, on one of the reading threads, the
// caller resumed from its event loop.
void BM_EmptyReadAwaited(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString path = collectionPath("attendance") + QStringLiteral("/missing");
  for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(c.db().doc(path).get()));
}
BENCHMARK(BM_EmptyReadAwaited)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A day's 1,000 records: the attendance page of one day.
void BM_QueryOneDay(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString day = c.attendanceDays()[150];
  const auto q = query("attendance", {{QStringLiteral("date"), day}});
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT * FROM attendance WHERE date = ?");
    s.bind(1, day);
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "a day's records", 1.5, [&] { found = c.engine().queryNow(q).size(); }, floor, 50);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryOneDay)->Unit(benchmark::kMillisecond);

// A common value first, then a day: the day's absences. The filters' order must not
// matter: the index rows of the 40,000 absences are not walked one by one.
void BM_QueryCommonValueThenDay(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString day = c.attendanceDays()[150];
  const QString absent = QStringLiteral("absent");
  const auto q = query("attendance", {{QStringLiteral("status"), absent}, {QStringLiteral("date"), day}});
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT * FROM attendance WHERE status = ? AND date = ?");
    s.bind(1, absent).bind(2, day);
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "a common value, then a day", 2, [&] { found = c.engine().queryNow(q).size(); }, floor, 200);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_QueryCommonValueThenDay)->Unit(benchmark::kMicrosecond);

// A day's 1,000 records written again in one batch (merge over the stored day, as
// a re-save does); the floor reads each row and rewrites it in one transaction.
void BM_BatchWriteOneDay(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString day = c.attendanceDays()[150];
  std::vector<std::pair<QString, QString>> existing;
  for (const auto& snap : c.engine().queryNow(query("attendance", {{QStringLiteral("date"), day}})))
    existing.emplace_back(snap.path(), snap.get(QStringLiteral("studentId")).toString());
  int plainRound = 0;
  const double floor = secondsOf(
      [&] {
        const QString status = QString::fromLatin1((plainRound++ % 2) ? "absent" : "late");
        c.plain().writeTransaction([&] {
          for (const auto& [path, student] : existing) {
            const QString id = path.section(u'/', -1);
            auto read = c.plain().prepare("SELECT * FROM attendance WHERE id = ?");
            read.bind(1, id);
            benchmark::DoNotOptimize(readRows(read));
            c.plain()
                .prepare("UPDATE attendance SET clubId = ?, studentId = ?, date = ?, status = ?, createdAt = ?, "
                         "updatedAt = ? WHERE id = ?")
                .bind(1, c.clubId())
                .bind(2, student)
                .bind(3, day)
                .bind(4, status)
                .bindText(5, QByteArray("2026-03-05T14:07:09.123"))
                .bindText(6, QByteArray("2026-03-05T14:07:09.123"))
                .bind(7, id)
                .run();
          }
        });
      },
      5);
  int round = 0;
  double total = 0;
  std::vector<double> runsMs;
  for (auto _ : state) {
    std::vector<store::Write> writes;
    writes.reserve(existing.size());
    const char* status = (round++ % 2) ? "absent" : "late";
    for (const auto& [path, student] : existing) writes.push_back({store::Write::Op::Merge, path, record(student, day, status)});
    const auto start = Clock::now();
    c.engine().commitNow(writes);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total += seconds;
    runsMs.push_back(seconds * 1000);
  }
  state.counters["documents"] = static_cast<double>(existing.size());
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
  bench::report(state, "a day's records written again", c.members(), runsMs, 2 * floor * 1000, floor * 1000);
}
BENCHMARK(BM_BatchWriteOneDay)->Unit(benchmark::kMillisecond);

// One field of every attendance record (what the club statistics read); the floor
// reads the identifier and that column.
void BM_SelectOneFieldOfEveryRecord(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  auto q = query("attendance");
  q.select = std::vector<QString>{QStringLiteral("status")};
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT id, status FROM attendance");
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "one field of every record", 2, [&] { found = c.engine().queryNow(q).size(); }, floor, 3);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_SelectOneFieldOfEveryRecord)->Unit(benchmark::kMillisecond);

// Two fields of every journal entry.
void BM_SelectTwoFieldsOfTheJournal(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  auto q = query("financial_transactions");
  q.select = std::vector<QString>{QStringLiteral("type"), QStringLiteral("amount")};
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT id, type, amount FROM financial_transactions");
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "two fields of the journal", 2, [&] { found = c.engine().queryNow(q).size(); }, floor, 10);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_SelectTwoFieldsOfTheJournal)->Unit(benchmark::kMillisecond);

// Every field of every attendance record.
void BM_ReadWholeCollection(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const auto q = query("attendance");
  auto floor = [&] {
    auto s = c.plain().prepare("SELECT * FROM attendance");
    benchmark::DoNotOptimize(readRows(s));
  };
  std::size_t found = 0;
  measure(state, "every record whole", 2, [&] { found = c.engine().queryNow(q).size(); }, floor, 3);
  state.counters["documents"] = static_cast<double>(found);
}
BENCHMARK(BM_ReadWholeCollection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmarkMain(argc, argv);
}
