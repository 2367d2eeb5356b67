// The embedded store at the size of a large club, beside the plain SQLite
// operation that does the same work (the floor). Each benchmark reports
// `vs_sqlite`: its time over the floor's, measured in the same run.
#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <chrono>
#include <memory>

#include "platform/store/embedded/embedded_store.h"
#include "large_club.h"

namespace {

using store::Map;
using store::Value;

QString attendancePath() { return QStringLiteral("clubs/%1/attendance").arg(bench::LargeClub::get().clubId()); }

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

template <typename F>
double secondsOf(F&& work, int repeat) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
}

// One member's records among 200,000: a member's attendance history.
void BM_QueryOneMembersRecords(benchmark::State& state) {
  bench::LargeClub& c = bench::LargeClub::get();
  const QString member = c.studentIds()[421];
  store::QuerySpec q{attendancePath(), {{QStringLiteral("studentId"), member}}, std::nullopt, std::nullopt, std::nullopt};
  std::size_t found = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = c.engine().queryNow(q).size();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = secondsOf(
      [&] {
        auto s = c.plain().prepare("SELECT * FROM attendance WHERE studentId = ?");
        s.bind(1, member);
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
  bench::LargeClub& c = bench::LargeClub::get();
  const QString member = c.studentIds()[421];
  const QString day = c.attendanceDays()[150];
  store::QuerySpec q{attendancePath(),
                     {{QStringLiteral("studentId"), member}, {QStringLiteral("date"), day}},
                     std::nullopt,
                     1,
                     std::nullopt};
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(c.engine().queryNow(q));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = secondsOf(
      [&] {
        auto s = c.plain().prepare("SELECT * FROM attendance WHERE studentId = ? AND date = ? LIMIT 1");
        s.bind(1, member).bind(2, day);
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
  bench::LargeClub& c = bench::LargeClub::get();
  const QString day = c.attendanceDays()[150];
  // The day's stored records, by member: the re-save writes over them.
  std::vector<std::pair<QString, QString>> existing;
  for (const auto& snap : c.engine().queryNow({attendancePath(), {{QStringLiteral("date"), day}}, std::nullopt, std::nullopt, std::nullopt}))
    existing.emplace_back(snap.path(), snap.get(QStringLiteral("studentId")).toString());
  int round = 0;
  double total = 0;
  for (auto _ : state) {
    std::vector<store::Write> writes;
    writes.reserve(existing.size());
    const char* status = (round++ % 2) ? "absent" : "late";
    for (const auto& [path, student] : existing) writes.push_back({store::Write::Op::Merge, path, record(student, day, status)});
    const auto start = std::chrono::steady_clock::now();
    c.engine().commitNow(writes);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int plainRound = 0;
  const double floor = secondsOf(
      [&] {
        const QString status = QString::fromLatin1((plainRound++ % 2) ? "absent" : "late");
        c.plain().writeTransaction([&] {
          for (const auto& [path, student] : existing) {
            c.plain()
                .prepare("INSERT OR REPLACE INTO attendance VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bind(1, path.section(u'/', -1))
                .bind(2, c.clubId())
                .bind(3, student)
                .bind(4, day)
                .bind(5, status)
                .bindText(6, QByteArray("2026-03-05T14:07:09.123"))
                .bindText(7, QByteArray("2026-03-05T14:07:09.123"))
                .run();
          }
        });
      },
      5);
  state.counters["documents"] = static_cast<double>(existing.size());
  state.counters["floor_ms"] = floor * 1000;
  state.counters["vs_sqlite"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_BatchWriteOneDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
