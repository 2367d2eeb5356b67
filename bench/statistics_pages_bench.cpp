// The loads of the club statistics, operations journal and financial statistics pages
// on the large club, through their page states and the default app, as the window
// runs them: each load's time until the page shows its figures, and the longest
// time the event loop stood still meanwhile (a 16 ms frame timer keeps ticking).
// The journal's filters, redone at each keystroke over the 30,000 entries, are timed
// on their own. Floors are plain SQLite reading the same rows. Run with --members=N
// (250 to 2,000); load targets scale with N, the stall's does not.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <exception>
#include <functional>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "page_bench.h"
#include "models/club.h"
#include "pages/finance/financial_operations_page_state.h"
#include "pages/finance/financial_statistics_page_state.h"
#include "pages/statistics/statistics_page_state.h"
#include "platform/cloud/cloud_app.h"
#include "platform/sqlite/sqlite_db.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;
using bench::readRows;

constexpr double kPageTargetMs = 100;
// The journal page listing the whole journal: the target of that read (getHistory),
// which its load includes.
constexpr double kWholeJournalPageMs = 150;
constexpr double kKeystrokeMs = 16;

pages::ClubValue club() { return bench::largeClubValue(); }

using Run = bench::PageRun;

Run timedLoad(const std::function<void()>& start, const std::function<bool()>& done) {
  return bench::runPage(start, done);
}

// The load's time against its target for 1,000 members, scaled to the club's size,
// and its longest stall.
void reportLoad(benchmark::State& state, const std::string& operation, const std::vector<Run>& runs, double floorMs,
                double targetMs = kPageTargetMs) {
  bench::reportPage(state, operation, runs, targetMs, floorMs);
}

void BM_StatisticsPageLoad(benchmark::State& state) {
  pages::StatisticsPageState page;
  page.setSession(bench::defaultAppSession());
  page.setClub(club());
  std::vector<Run> runs;
  for (auto _ : state) runs.push_back(timedLoad([&] { page.load(); }, [&] { return !page.loading(); }));
  if (!page.ready()) state.SkipWithError(page.errorMessage().toStdString().c_str());
  LargeClub& large = LargeClub::get();
  const double floor = bench::medianMs(
      [&] {
        readRows(large.plain(), "SELECT * FROM students");
        readRows(large.plain(), "SELECT status FROM attendance");
        readRows(large.plain(), "SELECT type, amount FROM financial_transactions");
      },
      5);
  reportLoad(state, "statistics page load", runs, floor);
}
BENCHMARK(BM_StatisticsPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

void BM_OperationsPageLoad(benchmark::State& state) {
  pages::FinancialOperationsPageState page;
  page.setSession(bench::defaultAppSession());
  page.setClub(club());
  page.setRole(0);
  // The whole journal listed, the most the list can be asked to show.
  page.setSeasonText(QString());
  std::vector<Run> runs;
  for (auto _ : state) runs.push_back(timedLoad([&] { page.load(); }, [&] { return !page.loading(); }));
  if (!page.errorMessage().isEmpty()) state.SkipWithError(page.errorMessage().toStdString().c_str());
  state.counters["entries"] = page.listedCount();
  LargeClub& large = LargeClub::get();
  const double floor = bench::medianMs(
      [&] {
        readRows(large.plain(), "SELECT * FROM financial_transactions ORDER BY transactionDate DESC");
        readRows(large.plain(), "SELECT * FROM students ORDER BY lastName");
      },
      5);
  reportLoad(state, "operations journal page load", runs, floor, kWholeJournalPageMs);
}
BENCHMARK(BM_OperationsPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// One keystroke's filtering of the loaded journal: the season typed, a search of one
// letter and of a member code, and the reset that lists all 30,000 entries.
void BM_OperationsFilter(benchmark::State& state) {
  pages::FinancialOperationsPageState page;
  page.setSession(bench::defaultAppSession());
  page.setClub(club());
  timedLoad([&] { page.load(); }, [&] { return !page.loading(); });
  const QString season = LargeClub::get().seasons().back();
  struct Step {
    QString search;
    QString season;
  };
  const Step steps[] = {{QString(), season}, {QStringLiteral("a"), QString()}, {QStringLiteral("vmr-05"), QString()},
                        {QString(), QString()}};
  const Step& step = steps[state.range(0)];
  std::vector<double> runs;
  for (auto _ : state) {
    // From the page as it opens (the current calendar year's season, which the large
    // club has no entries of) to the filters of the step.
    page.clearFilters();
    page.setSeasonText(QStringLiteral("2000-2001"));
    const auto begin = bench::Clock::now();
    page.setSeasonText(step.season);
    page.setSearchText(step.search);
    runs.push_back(bench::msSince(begin));
  }
  state.counters["listed"] = page.listedCount();
  const char* names[] = {"journal filter: a season", "journal filter: search \"a\"", "journal filter: a member code",
                         "journal filter: none (30,000 listed)"};
  bench::report(state, names[state.range(0)], LargeClub::get().members(), runs, kKeystrokeMs, 0);
}
BENCHMARK(BM_OperationsFilter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page's own work on a load, without the reads: the journal and the members
// indexed for the search, then the list of the whole journal.
void BM_OperationsPageWork(benchmark::State& state) {
  LargeClub& large = LargeClub::get();
  const std::vector<models::FinancialTransaction> entries =
      QCoro::waitFor(bench::defaultAppSession()->financialTransactions().getHistory(large.clubId()));
  const std::vector<models::Student> students = QCoro::waitFor(bench::defaultAppSession()->students().getStudents(large.clubId()));
  std::vector<double> runs;
  for (auto _ : state) {
    const auto begin = bench::Clock::now();
    const pages::operations::Journal journal(entries, students);
    benchmark::DoNotOptimize(journal.filter({}).size());
    runs.push_back(bench::msSince(begin));
  }
  bench::report(state, "journal page's own work (index and list)", large.members(), runs,
                bench::scaledTarget(kPageTargetMs), 0);
}
BENCHMARK(BM_OperationsPageWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The journal and the members as the page reads them, together.
void BM_OperationsReads(benchmark::State& state) {
  LargeClub& large = LargeClub::get();
  std::vector<Run> runs;
  for (auto _ : state) {
    bool done = false;
    std::size_t count = 0;
    const auto read = [&]() -> QCoro::Task<void> {
      services::FinancialTransactionService journal = bench::defaultAppSession()->financialTransactions();
      services::StudentService students = bench::defaultAppSession()->students();
      auto history = journal.getHistory(large.clubId());
      auto members = students.getStudents(large.clubId());
      std::vector<models::FinancialTransaction> entries = co_await history;
      std::vector<models::Student> roster = co_await members;
      count = entries.size() + roster.size();
      // Freed off the window's thread: the page keeps them, and frees a journal it
      // replaces there too.
      static_cast<void>(QtConcurrent::run([entries = std::move(entries), roster = std::move(roster)] {}));
      done = true;
    };
    runs.push_back(timedLoad([&] { read(); }, [&] { return done; }));
    benchmark::DoNotOptimize(count);
  }
  reportLoad(state, "journal and members reads (getHistory, getStudents)", runs, 0, kWholeJournalPageMs);
}
BENCHMARK(BM_OperationsReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

void BM_FinancialStatisticsPageLoad(benchmark::State& state) {
  pages::FinancialStatisticsPageState page;
  page.setSession(bench::defaultAppSession());
  page.setClub(club());
  const QString season = LargeClub::get().seasons().back();
  page.setSeasonText(season);
  std::vector<Run> runs;
  for (auto _ : state) runs.push_back(timedLoad([&] { page.load(); }, [&] { return !page.loading(); }));
  if (!page.hasDashboard()) state.SkipWithError(page.errorMessage().toStdString().c_str());
  state.counters["payments"] = page.transactionCount().toDouble();
  LargeClub& large = LargeClub::get();
  const double floor = bench::medianMs(
      [&] {
        readRows(large.plain(), "SELECT type, amount FROM financial_transactions WHERE season = ?", {season});
        readRows(large.plain(), "SELECT id FROM students");
        readRows(large.plain(), "SELECT * FROM insurance_payments WHERE season = ?", {season});
        readRows(large.plain(), "SELECT * FROM registration_payments WHERE season = ?", {season});
        readRows(large.plain(), "SELECT * FROM training_payments WHERE year = ?", {season.left(4)});
      },
      5);
  reportLoad(state, "financial statistics page load", runs, floor);
}
BENCHMARK(BM_FinancialStatisticsPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) { return bench::pageBenchmarkMain(argc, argv); }
