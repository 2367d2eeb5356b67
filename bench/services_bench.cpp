// The services' reads on the large club, each beside its floor: plain SQLite reading
// the same rows (the columns the service reads) and doing the same work with them.
// Run with --members=N (250 to 2,000; 1,000 by default). Each benchmark reports `ms`
// (the median call, after a first call timed apart), `target_ms`, `floor_ms` and
// `vs_floor`; a table of all of them closes the output. Targets are those of a club
// of 1,000 members, in proportion to the number of members, or twice the floor where
// that is the target. VELMARON_BENCH_TRACE=1 prints each call's time, the process's
// processor time and the pages it mapped in.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "models/text_rules.h"
#include "services/financial_dashboard_service.h"
#include "services/financial_debt_service.h"
#include "services/financial_settings_service.h"
#include "services/financial_transaction_service.h"
#include "services/statistics_service.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;
using bench::readRows;

// Targets for 1,000 members, in proportion to the club's size.
double scaled(double msAtThousand) { return msAtThousand * LargeClub::get().members() / 1000.0; }

QString text(sqlite3_stmt* stmt, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                           sqlite3_column_bytes(stmt, column));
}

std::vector<std::string>& firstCalls() {
  static std::vector<std::string> names;
  return names;
}

double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The calls' times, after one that is not counted: the first call of a process also
// grows the heap of the reading threads and maps in the file's pages, which later
// calls find in place. Its time is kept apart, as `first_ms` and a line of its own.
template <typename T>
std::vector<double> run(benchmark::State& state, const std::function<QCoro::Task<T>()>& start, T& out,
                        const std::string& operation) {
  static std::unordered_map<std::string, double> firsts;
  static const bool trace = qEnvironmentVariableIsSet("VELMARON_BENCH_TRACE");
  const long firstFaults = bench::minorFaults();
  const double firstCpu = processCpuMs();
  const double first = bench::timedMs<T>(start, out);
  if (trace)
    std::fprintf(stderr, "%s, 1st call: %.2f ms, cpu %.2f ms, faults %ld\n", operation.c_str(), first,
                 processCpuMs() - firstCpu, bench::minorFaults() - firstFaults);
  if (!firsts.count(operation)) {
    firsts[operation] = first;
    firstCalls().push_back(operation);
  }
  state.counters["first_ms"] = firsts[operation];
  std::vector<double> runs;
  for (auto _ : state) {
    const long faults = bench::minorFaults();
    const double cpu = processCpuMs();
    runs.push_back(bench::timedMs<T>(start, out));
    if (trace)
      std::fprintf(stderr, "%s: %.2f ms, cpu %.2f ms, faults %ld\n", operation.c_str(), runs.back(),
                   processCpuMs() - cpu, bench::minorFaults() - faults);
  }
  return runs;
}

// Reports the operation's median call and, once, its first call, against one target.
void reportWithFirst(benchmark::State& state, const std::string& operation, const std::vector<double>& runs,
                     double targetMs, double floorMs) {
  const int members = LargeClub::get().members();
  // The operation's own line last: its counters are the benchmark's.
  bench::report(state, operation + ", 1st call", members, {state.counters["first_ms"]}, targetMs, floorMs);
  bench::report(state, operation, members, runs, targetMs, floorMs);
}

// ---- Floors ----

// The members' fields, counted as the statistics count them.
void plainMemberFigures(platform::sqlite::Database& plain) {
  QHash<QString, int> grades;
  int men = 0;
  readRows(plain, "SELECT * FROM students", {}, [&](sqlite3_stmt* s) {
    if (models::text::lowerCased(text(s, 5)) == u"masculin") ++men;
    ++grades[text(s, 13)];
  });
  benchmark::DoNotOptimize(men);
}

void plainStatistics(platform::sqlite::Database& plain) {
  plainMemberFigures(plain);
  int present = 0;
  readRows(plain, "SELECT status FROM attendance", {}, [&](sqlite3_stmt* s) {
    if (models::text::lowerCased(text(s, 0)) == u"present") ++present;
  });
  QHash<QString, std::int64_t> byKind;
  readRows(plain, "SELECT type, amount FROM financial_transactions", {},
           [&](sqlite3_stmt* s) { byKind[text(s, 0)] += sqlite3_column_int64(s, 1); });
  benchmark::DoNotOptimize(present);
}

void plainSettings(platform::sqlite::Database& plain) {
  readRows(plain, "SELECT * FROM financial_settings WHERE id = 'general'");
}

void plainDashboard(platform::sqlite::Database& plain, const QString& season) {
  std::int64_t total = 0;
  readRows(plain, "SELECT * FROM financial_transactions WHERE season = ?", {season},
           [&](sqlite3_stmt* s) { total += sqlite3_column_int64(s, 6); });
  QHash<QString, std::int64_t> paid;
  // The birth date sets each member's registration due.
  readRows(plain, "SELECT id, birthDate FROM students WHERE lastName IS NOT NULL ORDER BY lastName", {},
           [&](sqlite3_stmt* s) { paid.insert(text(s, 0), 0); });
  plainSettings(plain);
  const auto add = [&](sqlite3_stmt* s) {
    const auto it = paid.find(text(s, 2));
    if (it != paid.end()) *it += sqlite3_column_int64(s, 4);
  };
  readRows(plain, "SELECT * FROM insurance_payments WHERE season = ?", {season}, add);
  readRows(plain, "SELECT * FROM registration_payments WHERE season = ?", {season}, add);
  readRows(plain, "SELECT * FROM training_payments WHERE year = ?", {season.left(4)}, [&](sqlite3_stmt* s) {
    const auto it = paid.find(text(s, 2));
    if (it != paid.end()) *it += sqlite3_column_int64(s, 6);
  });
  benchmark::DoNotOptimize(total);
}

void plainMembersList(platform::sqlite::Database& plain) {
  readRows(plain, "SELECT * FROM students WHERE lastName IS NOT NULL ORDER BY lastName");
}

void plainSeasonJournal(platform::sqlite::Database& plain, const QString& season) {
  readRows(plain, "SELECT * FROM financial_transactions WHERE season = ? ORDER BY transactionDate DESC", {season});
}

// ---- Benchmarks ----

// The president's and the secretary's home page: the club statistics over the
// members, every attendance record and the whole journal.
void BM_ClubStatistics(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StatisticsService service(club.db());
  models::ClubStatistics stats;
  const auto runs =
      run<models::ClubStatistics>(state, [&] { return service.getClubStatistics(club.clubId()); }, stats,
                                  "club statistics (home page)");
  const double floor = bench::medianMs([&] { plainStatistics(club.plain()); }, 5);
  state.counters["records"] = static_cast<double>(stats.attendanceRecordCount);
  // Under 100 ms for 1,000 members, and within twice the floor.
  reportWithFirst(state, "club statistics (home page)", runs, std::min(scaled(100), 2 * floor), floor);
  // The memory one call takes above what the program holds.
  bench::startPeak();
  const double before = bench::resident().now;
  stats = QCoro::waitFor(service.getClubStatistics(club.clubId()));
  const double peakMb = (bench::resident().peak - before) / 1e6;
  state.counters["peak_mb"] = peakMb;
  bench::report(state, "club statistics: peak memory (MB, not ms)", club.members(), {peakMb}, scaled(50), 0);
}
BENCHMARK(BM_ClubStatistics)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Five calls in a row, as a visit of the home page after another makes them: each
// within 1.5 times the first, so no call pays again for what an earlier one read
// (the pages of the mapped database file among them: `faults` counts the pages the
// process had to map again during the call).
void BM_ClubStatisticsFiveInARow(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StatisticsService service(club.db());
  const double floor = bench::medianMs([&] { plainStatistics(club.plain()); }, 5);
  for (auto _ : state) {
    double first = 0;
    for (int call = 1; call <= 5; ++call) {
      const long faultsBefore = bench::minorFaults();
      const auto start = bench::Clock::now();
      benchmark::DoNotOptimize(QCoro::waitFor(service.getClubStatistics(club.clubId())));
      const double ms = bench::msSince(start);
      const long faults = bench::minorFaults() - faultsBefore;
      if (call == 1) first = ms;
      state.counters["faults_" + std::to_string(call)] = static_cast<double>(faults);
      // Target: 1.5 times the first call of the five.
      bench::report(state, "club statistics, call " + std::to_string(call) + " of 5 in a row", club.members(), {ms},
                    1.5 * first, floor);
    }
  }
}
BENCHMARK(BM_ClubStatisticsFiveInARow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One member's 14 debts of the current season.
void BM_StudentDebts(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialDebtService service(club.db());
  const QString season = club.seasons().back();
  std::size_t plainNext = 0;
  const auto plainDebts = [&] {
    const QString& student = club.studentIds()[plainNext++ % club.studentIds().size()];
    plainSettings(club.plain());
    readRows(club.plain(), "SELECT * FROM students WHERE id = ?", {student});
    readRows(club.plain(), "SELECT * FROM insurance_payments WHERE studentId = ? AND season = ?", {student, season});
    readRows(club.plain(), "SELECT * FROM registration_payments WHERE studentId = ? AND season = ?",
             {student, season});
    // On the member's index, as the store reads a member's records: planned
    // alone, SQLite takes the year's index and reads a year of the club.
    readRows(club.plain(),
             "SELECT * FROM training_payments INDEXED BY training_student WHERE studentId = ? AND year = ?",
             {student, season.left(4)});
  };
  // A call takes tenths of a millisecond, over which the machine's speed drifts:
  // the floor is timed just before the calls and as often just after, and the mean
  // of the two stands where the calls ran.
  const double floorBefore = bench::medianMs(plainDebts, 501);
  std::vector<models::FinancialDebt> debts;
  std::size_t next = 0;
  const auto runs = run<std::vector<models::FinancialDebt>>(
      state,
      [&] {
        const QString& student = club.studentIds()[next++ % club.studentIds().size()];
        return service.getStudentDebts(club.clubId(), season, student);
      },
      debts, "a member's debts");
  const double floor = (floorBefore + bench::medianMs(plainDebts, 501)) / 2;
  // Equality queries: within twice the floor.
  bench::report(state, "a member's debts", club.members(), runs, 2 * floor, floor);
}
BENCHMARK(BM_StudentDebts)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The current season's dashboard: its journal, the members and their debts.
void BM_SeasonDashboard(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialDashboardService service(club.db());
  const QString season = club.seasons().back();
  models::FinancialDashboard dashboard;
  const auto runs = run<models::FinancialDashboard>(
      state, [&] { return service.getSeasonDashboard(club.clubId(), season); }, dashboard, "season dashboard");
  const double floor = bench::medianMs([&] { plainDashboard(club.plain(), season); }, 11);
  state.counters["entries"] = static_cast<double>(dashboard.transactionCount);
  state.counters["outstanding"] = static_cast<double>(dashboard.outstandingTotal.value_or(-1));
  bench::report(state, "season dashboard", club.members(), runs, scaled(40), floor);
}
BENCHMARK(BM_SeasonDashboard)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The current season's journal, newest first.
void BM_SeasonHistory(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialTransactionService service(club.db());
  const QString season = club.seasons().back();
  std::vector<models::FinancialTransaction> entries;
  const auto runs = run<std::vector<models::FinancialTransaction>>(
      state, [&] { return service.getSeasonHistory(club.clubId(), season); }, entries,
      "season journal (getSeasonHistory)");
  const double floor = bench::medianMs([&] { plainSeasonJournal(club.plain(), season); }, 11);
  state.counters["entries"] = static_cast<double>(entries.size());
  reportWithFirst(state, "season journal (getSeasonHistory)", runs, std::min(scaled(30), 2 * floor), floor);
}
BENCHMARK(BM_SeasonHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The whole journal, newest first.
void BM_History(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::FinancialTransactionService service(club.db());
  std::vector<models::FinancialTransaction> entries;
  const auto runs = run<std::vector<models::FinancialTransaction>>(
      state, [&] { return service.getHistory(club.clubId()); }, entries, "whole journal (getHistory)");
  const double floor = bench::medianMs(
      [&] { readRows(club.plain(), "SELECT * FROM financial_transactions ORDER BY transactionDate DESC"); }, 5);
  state.counters["entries"] = static_cast<double>(entries.size());
  reportWithFirst(state, "whole journal (getHistory)", runs, std::min(scaled(150), 2 * floor), floor);
}
BENCHMARK(BM_History)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Every member, by last name.
void BM_MembersList(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StudentService service(club.db());
  std::vector<models::Student> students;
  const auto runs =
      run<std::vector<models::Student>>(state, [&] { return service.getStudents(club.clubId()); }, students,
                                        "members list (getStudents)");
  const double floor = bench::medianMs([&] { plainMembersList(club.plain()); }, 21);
  state.counters["members"] = static_cast<double>(students.size());
  bench::report(state, "members list (getStudents)", club.members(), runs, scaled(5), floor);
}
BENCHMARK(BM_MembersList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The finance page's full load: the season dashboard, the members, the fee settings
// and the season's journal, one after the other.
void BM_FinancePageLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  const QString season = club.seasons().back();
  const QString clubId = club.clubId();
  store::DocumentStore db = club.db();
  const auto load = [db, clubId, season]() -> QCoro::Task<int> {
    const models::FinancialDashboard dashboard =
        co_await services::FinancialDashboardService(db).getSeasonDashboard(clubId, season);
    const std::vector<models::Student> students = co_await services::StudentService(db).getStudents(clubId);
    const models::FinancialSettings settings =
        co_await services::FinancialSettingsService(db).getOrCreateSettings(clubId);
    const std::vector<models::FinancialTransaction> journal =
        co_await services::FinancialTransactionService(db).getSeasonHistory(clubId, season);
    co_return static_cast<int>(students.size() + journal.size() + dashboard.transactionCount +
                               (settings.id.isEmpty() ? 0 : 1));
  };
  int loaded = 0;
  const auto runs = run<int>(state, load, loaded, "finance page load");
  const double floor = bench::medianMs(
      [&] {
        plainDashboard(club.plain(), season);
        plainMembersList(club.plain());
        plainSettings(club.plain());
        plainSeasonJournal(club.plain(), season);
      },
      11);
  // Any page's loads: under 100 ms for a club of 1,000 members.
  bench::report(state, "finance page load", club.members(), runs, scaled(100), floor);
}
BENCHMARK(BM_FinancePageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return bench::benchmarkMain(argc, argv);
}
