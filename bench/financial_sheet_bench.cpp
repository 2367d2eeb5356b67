// The member financial sheet on the large club: the page's load (the members, the fee
// settings and the season's journal, read together) with one member's figures, set
// against plain SQLite reading the same rows; then the sheet's document, laid out
// and written as PDF. The load's target is 100 ms per 1,000 members, with the
// window's thread never still for over 50 ms. Run with --members=N (250 to 2,000;
// 1,000 by default); no display is needed.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QCoroTask>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "models/belt_grades.h"
#include "models/financial_report.h"
#include "pages/finance/financial_student_sheet_document.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;
using bench::readRows;

struct Loaded {
  std::vector<models::Student> students;
  models::FinancialSettings settings;
  std::vector<models::FinancialTransaction> journal;
};

// What the page does on opening, then on choosing a member.
QCoro::Task<Loaded> loadSheet(store::DocumentStore db, QString clubId, QString season) {
  services::StudentService students(db);
  services::FinancialSettingsService settings(db);
  services::FinancialTransactionService journal(db);
  auto studentsRead = students.getStudents(clubId);
  auto settingsRead = settings.getOrCreateSettings(clubId);
  auto journalRead = journal.getSeasonHistory(clubId, season);
  Loaded loaded;
  loaded.students = co_await std::move(studentsRead);
  loaded.settings = co_await std::move(settingsRead);
  loaded.journal = co_await std::move(journalRead);
  loaded.students = models::activeMembers(std::move(loaded.students));
  models::sortMembers(loaded.students);
  co_return loaded;
}

models::FinancialReportCalculator figures(const Loaded& loaded, const QString& season, std::size_t member) {
  return models::FinancialReportCalculator(loaded.students[member % loaded.students.size()], season, loaded.settings,
                                           loaded.journal);
}

void BM_SheetLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  const QString season = club.seasons().back();
  std::vector<double> runs;
  std::size_t member = 0;
  std::size_t entries = 0;
  double stall = 0;
  for (auto _ : state) {
    bench::FrameGaps frames;
    const auto start = bench::Clock::now();
    const Loaded loaded = QCoro::waitFor(loadSheet(club.db(), club.clubId(), season));
    const models::FinancialReportCalculator sheet = figures(loaded, season, member++);
    benchmark::DoNotOptimize(sheet.totalDue());
    runs.push_back(bench::msSince(start));
    stall = std::max(stall, frames.stop());
    entries = loaded.journal.size();
  }
  const double floor = bench::medianMs(
      [&] {
        readRows(club.plain(), "SELECT * FROM students WHERE lastName IS NOT NULL ORDER BY lastName");
        readRows(club.plain(), "SELECT * FROM financial_settings WHERE id = 'general'");
        readRows(club.plain(), "SELECT * FROM financial_transactions WHERE season = ? ORDER BY transactionDate DESC",
                 {season});
      },
      11);
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["longest_stall_ms"] = stall;
  // Any page's loads: under 100 ms for 1,000 members.
  bench::report(state, "financial sheet load and figures", club.members(), runs, 100.0 * club.members() / 1000.0,
                floor);
  bench::report(state, "financial sheet load, longest stall", club.members(), {stall}, 50, 0);
}
BENCHMARK(BM_SheetLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Choosing another member: the figures again from the loaded journal.
void BM_SheetFigures(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  const QString season = club.seasons().back();
  const Loaded loaded = QCoro::waitFor(loadSheet(club.db(), club.clubId(), season));
  std::vector<double> runs;
  std::size_t member = 0;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    benchmark::DoNotOptimize(figures(loaded, season, member++).totalRemaining());
    runs.push_back(bench::msSince(start));
  }
  bench::report(state, "financial sheet figures (member chosen)", club.members(), runs, 16, 0);
}
BENCHMARK(BM_SheetFigures)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The document of one member (one page), and of a member with a history of a few
// hundred entries (several pages).
void BM_SheetDocument(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  const QString season = club.seasons().back();
  Loaded loaded = QCoro::waitFor(loadSheet(club.db(), club.clubId(), season));
  const bool longHistory = state.range(0) == 1;
  if (longHistory) {
    // Give the first member the entries of 50 others.
    const QString first = loaded.students.front().id;
    std::size_t moved = 0;
    for (models::FinancialTransaction& t : loaded.journal)
      if (moved < 300 && t.studentId != first) {
        t.studentId = first;
        ++moved;
      }
  }
  const models::FinancialReport report = *figures(loaded, season, 0).buildReport(QStringLiteral("Club"));
  std::vector<double> runs;
  int pages = 0;
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    const pdf::LaidOutDocument document = pages::sheet::sheetDocument(report);
    benchmark::DoNotOptimize(document.toPdf());
    runs.push_back(bench::msSince(start));
    pages = document.pageCount();
  }
  state.counters["pages"] = pages;
  state.counters["entries"] = static_cast<double>(report.transactions.size());
  bench::report(state, longHistory ? "financial sheet PDF (300 entries)" : "financial sheet PDF (one member)",
                club.members(), runs, longHistory ? 200 : 50, 0);
}
BENCHMARK(BM_SheetDocument)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The PDF layer measures texts with fonts.
  bench::MainOptions options;
  options.gui = true;
  return bench::benchmarkMain(argc, argv, options);
}
