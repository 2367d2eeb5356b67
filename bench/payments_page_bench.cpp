// The payment page's load on the large club: the members, the fee settings and the
// season's journal read together, then the page's lists (members sorted, the history's
// rows) built from them. Set against plain SQLite reading the same rows, its floor;
// target 100 ms per 1,000 members, with the window's thread never still for over
// 50 ms (a 16 ms frame timer ticks on it meanwhile). Run with --members=N (250 to
// 2,000; 1,000 by default).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "page_bench.h"
#include "pages/finance/paiements_page_state.h"

namespace {

using bench::LargeClub;


// The page's load, from the call to the moment its lists are ready; `stallMs` keeps
// the longest time the event loop stood still.
double pageLoadMs(pages::PaiementsPageState& page, double& stallMs) {
  bench::FrameGaps frames;
  const auto start = bench::Clock::now();
  page.load();
  while (page.loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  const double ms = bench::msSince(start);
  stallMs = std::max(stallMs, frames.stop());
  return ms;
}

void BM_PaymentsPageLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  pages::PaiementsPageState page;
  // A day of the club's current season, so that the page lists that season's journal.
  const QString season = club.seasons().back();
  const int year = season.left(4).toInt();
  page.setSession(bench::sessionOver(
      club.db(), [year] { return models::LocalDateTime(QDateTime(QDate(year, 10, 1), QTime(10, 0))); }));
  models::Club c;
  c.id = club.clubId();
  c.name = QStringLiteral("Grand club");
  page.setClub(pages::ClubValue(c));
  std::vector<double> runs;
  double stall = 0;
  for (auto _ : state) runs.push_back(pageLoadMs(page, stall));
  if (!page.showContent() || page.history()->rowCount() == 0) state.SkipWithError("the page showed no season");
  const double floor = bench::medianMs(
      [&] {
        bench::readRows(club.plain(), "SELECT * FROM students WHERE lastName IS NOT NULL ORDER BY lastName");
        bench::readRows(club.plain(), "SELECT * FROM financial_settings WHERE id = 'general'");
        bench::readRows(club.plain(),
                        "SELECT * FROM financial_transactions WHERE season = ? ORDER BY transactionDate DESC",
                        {season});
      },
      11);
  state.counters["members"] = static_cast<double>(page.students().size());
  state.counters["entries"] = static_cast<double>(page.history()->rowCount());
  state.counters["longest_stall_ms"] = stall;
  // Any page's loads: under 100 ms for a club of 1,000 members.
  bench::report(state, "payment page load", club.members(), runs, 100.0 * club.members() / 1000.0, floor);
  bench::report(state, "payment page load, longest stall", club.members(), {stall}, bench::kStallTargetMs, 0);
}
BENCHMARK(BM_PaymentsPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmarkMain(argc, argv);
}
