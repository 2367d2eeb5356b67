// The window's thread while the large club's statistics load: a 16 ms timer (a
// frame) keeps firing on the main thread, and the longest gap between two of its
// ticks says how long the event loop stood still (target: under 50 ms). The
// statistics run through the real service on the embedded store, whose SQL runs
// on its worker thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "large_club.h"
#include "services/statistics_service.h"

namespace {

using bench::LargeClub;

void BM_EventLoopWhileStatisticsLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StatisticsService service(club.db());
  double longestGapMs = 0;
  double totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer sinceTick;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    double gap = 0;
    QObject::connect(&frame, &QTimer::timeout, [&] {
      gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    QElapsedTimer run;
    run.start();
    sinceTick.start();
    frame.start();
    const models::ClubStatistics stats = QCoro::waitFor(service.getClubStatistics(club.clubId()));
    // The gap that ends when the statistics are in counts too.
    gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    frame.stop();
    totalMs += static_cast<double>(run.nsecsElapsed()) / 1e6;
    longestGapMs = std::max(longestGapMs, gap);
    benchmark::DoNotOptimize(stats.attendanceRecordCount);
  }
  state.counters["statistics_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_EventLoopWhileStatisticsLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Built before the first benchmark, so that no benchmark's time includes it.
  LargeClub::get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
