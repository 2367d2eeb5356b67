// Club statistics, a member's debts and the season dashboard on the large club,
// each beside the plain SQLite reads of the same rows (the floor). Each benchmark
// reports `ms` per call, `floor_ms` and `vs_sqlite`, the ratio of the two.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "large_club.h"
#include "services/financial_dashboard_service.h"
#include "services/financial_debt_service.h"
#include "services/statistics_service.h"

namespace {

using bench::LargeClub;
using Clock = std::chrono::steady_clock;

// Reads every column of every row of `sql` as the store hands values over: texts as
// QString, numbers as integers. Statements are prepared once.
std::size_t readRows(platform::sqlite::Database& plain, const char* sql, const std::vector<QString>& params = {}) {
  static std::unordered_map<std::string, sqlite3_stmt*> statements;
  sqlite3* db = plain.handle();
  sqlite3_stmt*& stmt = statements[sql];
  if (!stmt && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  sqlite3_reset(stmt);
  std::vector<QByteArray> utf8;
  for (const QString& p : params) utf8.push_back(p.toUtf8());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), utf8[i].constData(), static_cast<int>(utf8[i].size()),
                      SQLITE_STATIC);
  }
  std::size_t rows = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                   sqlite3_column_bytes(stmt, c)));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
      }
    }
    ++rows;
  }
  return rows;
}

double msOf(const std::function<void()>& work, int repeat) {
  const auto start = Clock::now();
  for (int i = 0; i < repeat; ++i) work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repeat;
}

void report(benchmark::State& state, double totalMs, double floorMs) {
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["floor_ms"] = floorMs;
  state.counters["vs_sqlite"] = ms / floorMs;
}

// Runs the call made by `start` (a task starts when it is made) and gives its time.
template <typename T>
double timed(const std::function<QCoro::Task<T>()>& start, T& out) {
  const auto begin = Clock::now();
  out = QCoro::waitFor(start());
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Members, all attendance records and the whole journal.
void BM_ClubStatistics(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StatisticsService service(club.db());
  models::ClubStatistics stats;
  double total = 0;
  for (auto _ : state)
    total += timed<models::ClubStatistics>([&] { return service.getClubStatistics(club.clubId()); }, stats);
  const double floor = msOf(
      [&] {
        readRows(club.plain(), "SELECT * FROM students");
        readRows(club.plain(), "SELECT * FROM attendance");
        readRows(club.plain(), "SELECT * FROM financial_transactions");
      },
      3);
  state.counters["records"] = static_cast<double>(stats.attendanceRecordCount);
  report(state, total, floor);
}
BENCHMARK(BM_ClubStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

// One member's 14 debts of the current season: the settings, two record lookups and
// the member's training records.
void BM_StudentDebts(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialDebtService service(club.db());
  const QString season = club.seasons().back();
  std::vector<models::FinancialDebt> debts;
  std::size_t next = 0;
  double total = 0;
  for (auto _ : state) {
    const QString& student = club.studentIds()[next++ % club.studentIds().size()];
    total += timed<std::vector<models::FinancialDebt>>(
        [&] { return service.getStudentDebts(club.clubId(), season, student); }, debts);
  }
  std::size_t plainNext = 0;
  const double floor = msOf(
      [&] {
        const QString& student = club.studentIds()[plainNext++ % club.studentIds().size()];
        readRows(club.plain(), "SELECT * FROM financial_settings WHERE id = 'general'");
        readRows(club.plain(), "SELECT * FROM insurance_payments WHERE studentId = ? AND season = ? LIMIT 1",
                 {student, season});
        readRows(club.plain(), "SELECT * FROM registration_payments WHERE studentId = ? AND season = ? LIMIT 1",
                 {student, season});
        readRows(club.plain(), "SELECT * FROM training_payments WHERE studentId = ?", {student});
      },
      500);
  report(state, total, floor);
}
BENCHMARK(BM_StudentDebts)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The current season's dashboard: its journal, the members and their debts.
void BM_SeasonDashboard(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialDashboardService service(club.db());
  const QString season = club.seasons().back();
  const QString year = season.left(4);
  models::FinancialDashboard dashboard;
  double total = 0;
  for (auto _ : state) {
    total +=
        timed<models::FinancialDashboard>([&] { return service.getSeasonDashboard(club.clubId(), season); }, dashboard);
  }
  const double floor = msOf(
      [&] {
        readRows(club.plain(), "SELECT * FROM financial_transactions WHERE season = ?", {season});
        readRows(club.plain(), "SELECT * FROM students ORDER BY lastName");
        readRows(club.plain(), "SELECT * FROM financial_settings WHERE id = 'general'");
        readRows(club.plain(), "SELECT * FROM insurance_payments WHERE season = ?", {season});
        readRows(club.plain(), "SELECT * FROM registration_payments WHERE season = ?", {season});
        readRows(club.plain(), "SELECT * FROM training_payments WHERE year = ?", {year});
      },
      10);
  state.counters["entries"] = static_cast<double>(dashboard.transactionCount);
  state.counters["outstanding"] = static_cast<double>(dashboard.outstandingTotal.value_or(-1));
  report(state, total, floor);
}
BENCHMARK(BM_SeasonDashboard)->Unit(benchmark::kMillisecond)->UseRealTime();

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
