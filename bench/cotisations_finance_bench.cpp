// The dues page and the finance page of the large club (1,000 members, 30,000 journal
// entries), through their page states as the window runs them: each load from its
// start to the moment its parts are on the state, and the longest time the event
// loop stood still meanwhile (a 16 ms frame timer ticks on this thread). Targets: a
// page's loads under 100 ms per 1,000 members, the window never still for over 50 ms,
// a change of month within one frame; floor: plain SQLite reading the same rows. Run
// with --members=N (250 to 2,000; 1,000 by default).
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "page_bench.h"
#include "pages/finance/cotisations_page_state.h"
#include "pages/finance/finance_page_state.h"
#include "pages/finance/finance_page_tariffs_state.h"

namespace {

using bench::LargeClub;
using bench::readRows;

// A page's loads: 100 ms for 1,000 members, in proportion for another club.
double pageTargetMs() { return bench::scaledTarget(100); }
constexpr double kFrameMs = 16;

pages::ClubValue largeClub() { return bench::largeClubValue(); }

// The current season of the large club, whose entries the pages list.
QString season() { return LargeClub::get().seasons().last(); }

// Runs `load` to its end `runs` times with a frame timer ticking; gives each run's
// time and the longest gap between two ticks over all runs.
std::vector<double> framedRuns(const std::function<QCoro::Task<void>()>& load, int runs, double& longestGapMs) {
  std::vector<double> times;
  longestGapMs = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer run;
    run.start();
    bench::FrameGaps frames;
    QCoro::waitFor(load());
    times.push_back(static_cast<double>(run.nsecsElapsed()) / 1e6);
    longestGapMs = std::max(longestGapMs, frames.stop());
  }
  return times;
}

void plainMembersAndJournal(platform::sqlite::Database& plain) {
  readRows(plain, "SELECT * FROM students WHERE lastName IS NOT NULL ORDER BY lastName");
  readRows(plain, "SELECT * FROM financial_settings WHERE id = 'general'");
  readRows(plain, "SELECT * FROM financial_transactions WHERE season = ? ORDER BY transactionDate DESC", {season()});
}

// The season after the current one, which the dues page reads too: a month's fee
// paid in the next calendar year carries its key.
QString nextSeason() { return pages::cotisations::nextSeason(season()).value_or(QString()); }

void plainDuesReads(platform::sqlite::Database& plain) {
  plainMembersAndJournal(plain);
  readRows(plain, "SELECT * FROM financial_transactions WHERE season = ? ORDER BY transactionDate DESC",
           {nextSeason()});
}

void plainSeasonDebts(platform::sqlite::Database& plain) {
  readRows(plain, "SELECT * FROM insurance_payments WHERE season = ?", {season()});
  readRows(plain, "SELECT * FROM registration_payments WHERE season = ?", {season()});
  readRows(plain, "SELECT * FROM training_payments WHERE year = ?", {season().left(4)});
}

// The operation's time beside its target and floor, and on a line of its own the
// longest time the window's thread stood still meanwhile.
void finish(benchmark::State& state, const char* operation, const std::vector<double>& runs, double gapMs,
            double floorMs) {
  state.counters["longest_gap_ms"] = gapMs;
  bench::report(state, operation, LargeClub::get().members(), runs, pageTargetMs(), floorMs);
  bench::report(state, std::string(operation) + ", longest stall", LargeClub::get().members(), {gapMs},
                bench::kStallTargetMs, 0);
}

// The dues page: members, fees and the season's journal with the next season's
// together, then the month's figures and the member lines.
void BM_CotisationsPageLoad(benchmark::State& state) {
  pages::CotisationsPageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  page.setPeriod(3, season().left(4).toInt());
  std::vector<double> runs;
  double gap = 0;
  for (auto _ : state) runs = framedRuns([&] { return page.loadData(); }, 7, gap);
  if (page.figures().members == 0 || page.figures().paid == 0) state.SkipWithError("the page showed no dues");
  const double floor = bench::medianMs([] { plainDuesReads(LargeClub::get().plain()); }, 11);
  finish(state, "dues page load", runs, gap, floor);
}
BENCHMARK(BM_CotisationsPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A change of month on the loaded dues page: no read, the figures and lines again.
void BM_CotisationsMonthChange(benchmark::State& state) {
  pages::CotisationsPageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  QCoro::waitFor(page.loadData());
  int month = 1;
  std::vector<double> runs;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    page.setPeriod(month % 12 + 1, season().left(4).toInt());
    runs.push_back(bench::msSince(start));
    ++month;
  }
  // One frame, whatever the club's size.
  bench::report(state, "dues page month change", LargeClub::get().members(), runs, kFrameMs, 0);
}
BENCHMARK(BM_CotisationsMonthChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

// The finance page: dashboard, settings, members and history together, each part
// built for its tab.
void BM_FinancePageLoad(benchmark::State& state) {
  pages::FinancePageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  std::vector<double> runs;
  double gap = 0;
  for (auto _ : state) runs = framedRuns([&] { return page.loadAll(); }, 7, gap);
  if (!page.dashboard() || page.historyRows().isEmpty()) state.SkipWithError("the page showed no season");
  const double floor = bench::medianMs(
      [] {
        plainMembersAndJournal(LargeClub::get().plain());
        plainSeasonDebts(LargeClub::get().plain());
      },
      11);
  finish(state, "finance page load (four parts)", runs, gap, floor);
}
BENCHMARK(BM_FinancePageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same four parts one after the other, for comparison.
void BM_FinancePageLoadInTurn(benchmark::State& state) {
  pages::FinancePageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  const auto inTurn = [&]() -> QCoro::Task<void> {
    co_await page.loadDashboard();
    co_await page.loadSettings();
    co_await page.loadStudents();
    co_await page.loadHistory();
  };
  std::vector<double> runs;
  double gap = 0;
  for (auto _ : state) runs = framedRuns(inTurn, 7, gap);
  finish(state, "finance page load (parts in turn)", runs, gap, 0);
}
BENCHMARK(BM_FinancePageLoadInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Each of the four parts alone, to see which one the page waits for.
void BM_FinancePagePart(benchmark::State& state) {
  pages::FinancePageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  const std::function<QCoro::Task<void>()> parts[] = {
      [&] { return page.loadDashboard(); }, [&] { return page.loadSettings(); },
      [&] { return page.loadStudents(); }, [&] { return page.loadHistory(); }};
  const char* names[] = {"finance page part: dashboard", "finance page part: settings",
                         "finance page part: members", "finance page part: history"};
  std::vector<double> runs;
  double gap = 0;
  for (auto _ : state) runs = framedRuns(parts[state.range(0)], 7, gap);
  finish(state, names[state.range(0)], runs, gap, 0);
}
BENCHMARK(BM_FinancePagePart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A tap on a member of the history tab: that member's unpaid amounts.
void BM_FinanceMemberDebts(benchmark::State& state) {
  pages::FinancePageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  page.setClub(largeClub());
  page.setSeasonText(season());
  const QString member = LargeClub::get().studentIds()[LargeClub::get().studentIds().size() / 2];
  std::vector<double> runs;
  double gap = 0;
  QVariantMap sheet;
  QObject::connect(&page, &pages::FinancePageState::debtsLoaded, [&](const QVariantMap& s) { sheet = s; });
  for (auto _ : state) runs = framedRuns([&] { return page.loadDebts(member); }, 11, gap);
  if (sheet.value(QStringLiteral("failed")).toBool()) state.SkipWithError("the debts could not be read");
  finish(state, "finance page member's unpaid amounts", runs, gap, 0);
}
BENCHMARK(BM_FinanceMemberDebts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The fee settings tab as it is built.
void BM_FinanceTariffsLoad(benchmark::State& state) {
  pages::FinancePageState page;
  page.setSession(bench::sessionOver(LargeClub::get().db()));
  pages::FinanceTariffsState tariffs;
  tariffs.setPage(&page);
  tariffs.setClub(largeClub());
  std::vector<double> runs;
  double gap = 0;
  for (auto _ : state) runs = framedRuns([&] { return tariffs.loadFields(); }, 11, gap);
  const double floor =
      bench::medianMs([] { readRows(LargeClub::get().plain(), "SELECT * FROM financial_settings WHERE id = 'general'"); }, 11);
  finish(state, "finance page fee settings tab", runs, gap, floor);
}
BENCHMARK(BM_FinanceTariffsLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmarkMain(argc, argv);
}
