// The members list of the large club (1,000 members): the read, then the search and
// the grouping by grade and age that the page redoes at each keystroke. The read is
// set against the plain SQLite read of the same rows, its floor.
#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "large_club.h"
#include "pages/members/students_page_state.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;
using Clock = std::chrono::steady_clock;
namespace members = pages::members;

double plainReadMs() {
  sqlite3* db = LargeClub::get().plain().handle();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM students ORDER BY lastName", -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  const auto start = Clock::now();
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int c = 0; c < columns; ++c)
      if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                   sqlite3_column_bytes(stmt, c)));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  sqlite3_finalize(stmt);
  return ms;
}

std::vector<models::Student> loaded() {
  static const std::vector<models::Student> students = [] {
    services::StudentService service(LargeClub::get().db());
    return QCoro::waitFor(service.getStudents(LargeClub::get().clubId()));
  }();
  return students;
}

void BM_LoadMembers(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StudentService service(club.db());
  std::size_t count = 0;
  double total = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    count = QCoro::waitFor(service.getStudents(club.clubId())).size();
    total += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  }
  const double floor = plainReadMs();
  const double ms = total / static_cast<double>(state.iterations());
  state.counters["members"] = static_cast<double>(count);
  state.counters["ms"] = ms;
  state.counters["floor_ms"] = floor;
  state.counters["vs_sqlite"] = ms / floor;
}
BENCHMARK(BM_LoadMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Search and grouping, with the member lines' texts, for an empty query and a few
// typed ones.
void BM_FilterAndGroup(benchmark::State& state) {
  const std::vector<models::Student> students = loaded();
  const QString queries[] = {QString(), QStringLiteral("a"), QStringLiteral("ma"), QStringLiteral("vmr-05")};
  const QString& query = queries[state.range(0)];
  std::size_t listed = 0;
  for (auto _ : state) {
    const std::vector<models::Student> filtered = members::filterStudents(students, members::normalizedQuery(query));
    listed = filtered.size();
    for (const members::GradeSection& section : members::groupStudents(filtered))
      for (const members::AgeBlock& block : section.blocks)
        for (const models::Student& s : block.students) benchmark::DoNotOptimize(members::tileSubtitle(s));
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_FilterAndGroup)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LargeClub::get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
