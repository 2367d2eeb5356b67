// The window's thread while the large club's statistics load: a 16 ms timer (a
// frame) keeps firing on the main thread, and the longest gap between two of its
// ticks says how long the event loop stood still (target: under 50 ms). The
// statistics run through the real service on the embedded store, whose SQL runs
// on its worker thread. Run with --members=N (250 to 2,000; 1,000 by default).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "services/statistics_service.h"

namespace {

using bench::LargeClub;

// Runs `work` (a task starts when it is made) with a 16 ms timer ticking on this
// thread; reports the run's time and the longest gap between ticks.
template <typename T>
void withFrames(benchmark::State& state, const std::function<QCoro::Task<T>()>& work) {
  double longestGapMs = 0;
  double totalMs = 0;
  for (auto _ : state) {
    QElapsedTimer run;
    run.start();
    bench::FrameGaps frames;
    {
      T result = QCoro::waitFor(work());
      benchmark::DoNotOptimize(result);
    }
    // The gap that ends when the work and its result are gone counts too.
    longestGapMs = std::max(longestGapMs, frames.stop());
    totalMs += static_cast<double>(run.nsecsElapsed()) / 1e6;
  }
  state.counters["run_ms"] = totalMs / static_cast<double>(state.iterations());
  state.counters["longest_gap_ms"] = longestGapMs;
}

// The club statistics through the real service: the store's reads run on its
// worker, the service's own work on every record on this thread.
void BM_EventLoopWhileStatisticsLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StatisticsService service(club.db());
  withFrames<models::ClubStatistics>(state, [&] { return service.getClubStatistics(club.clubId()); });
}
BENCHMARK(BM_EventLoopWhileStatisticsLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The store alone reading every attendance record, whole or one field of each:
// what is left on this thread is taking the result over and freeing it.
void BM_EventLoopWhileTheStoreReads(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  store::Query query =
      club.db().collection(QStringLiteral("clubs")).doc(club.clubId()).collection(QStringLiteral("attendance"));
  if (state.range(0) == 1) query = query.select({QStringLiteral("status")});
  withFrames<std::vector<store::DocumentSnapshot>>(state, [&] { return query.get(); });
}
BENCHMARK(BM_EventLoopWhileTheStoreReads)->ArgName("status_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmarkMain(argc, argv);
}
