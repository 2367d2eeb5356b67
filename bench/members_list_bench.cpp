// The members list of the large club: the members' read (getStudents), the page's
// load through its state and the default app with the window thread's longest stall,
// the search and grouping by grade and age redone whole, and the page's keystroke,
// which keeps the grouping and moves only the lines that change. The read and the
// load are set against the plain SQLite read of the same rows, their floor. Run with
// --members=N (250 to 2,000); the read's and the load's targets scale with N, the
// stall's and the keystroke's do not.
#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "page_bench.h"
#include "pages/members/students_page_state.h"
#include "pages/members/students_rows_model.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;
namespace members = pages::members;

constexpr double kReadTargetMs = 5;
constexpr double kPageTargetMs = 100;
constexpr double kKeystrokeTargetMs = 16;

double plainReadMs() {
  return bench::medianMs([] { bench::readRows(LargeClub::get().plain(), "SELECT * FROM students ORDER BY lastName"); },
                         7);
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
  std::vector<double> runs;
  for (auto _ : state) {
    const auto begin = bench::Clock::now();
    count = QCoro::waitFor(service.getStudents(club.clubId())).size();
    runs.push_back(bench::msSince(begin));
  }
  state.counters["members"] = static_cast<double>(count);
  bench::report(state, "members list: getStudents", club.members(), runs, bench::scaledTarget(kReadTargetMs),
                plainReadMs());
}
BENCHMARK(BM_LoadMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MembersPageLoad(benchmark::State& state) {
  std::vector<bench::PageRun> runs;
  int listed = 0;
  for (auto _ : state) {
    pages::StudentsPageState page;
    page.setSession(bench::defaultAppSession());
    page.setClub(bench::largeClubValue());
    runs.push_back(bench::runPage([&] { page.load(); }, [&] { return !page.loading(); }));
    listed = page.listedCount();
  }
  if (listed == 0) state.SkipWithError("no member was listed");
  state.counters["listed"] = listed;
  bench::reportPage(state, "members page load", runs, kPageTargetMs, plainReadMs());
}
BENCHMARK(BM_MembersPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Search and grouping, with the member lines' texts, for an empty query and a few
// typed ones.
void BM_FilterAndGroup(benchmark::State& state) {
  const std::vector<models::Student> students = loaded();
  const QString queries[] = {QString(), QStringLiteral("a"), QStringLiteral("ma"), QStringLiteral("vmr-05")};
  const QString& query = queries[state.range(0)];
  std::size_t listed = 0;
  std::vector<double> runs;
  for (auto _ : state) {
    const auto begin = bench::Clock::now();
    const std::vector<models::Student> filtered = members::filterStudents(students, members::normalizedQuery(query));
    listed = filtered.size();
    for (const members::GradeSection& section : members::groupStudents(filtered))
      for (const members::AgeBlock& block : section.blocks)
        for (const models::Student& s : block.students) benchmark::DoNotOptimize(members::tileSubtitle(s));
    runs.push_back(bench::msSince(begin));
  }
  state.counters["listed"] = static_cast<double>(listed);
  bench::report(state, "members list: keystroke '" + query.toStdString() + "'", LargeClub::get().members(), runs,
                kKeystrokeTargetMs, 0);
}
BENCHMARK(BM_FilterAndGroup)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The page's keystroke as it is now: the state's search, which keeps the list's
// grouping and moves only the lines that leave or come back, from the whole list to
// each typed query (and, for the empty query, from "a" back to the whole list).
void BM_PageKeystroke(benchmark::State& state) {
  static const std::vector<models::Student> students = loaded();
  const QString queries[] = {QString(), QStringLiteral("a"), QStringLiteral("ma"), QStringLiteral("vmr-05")};
  const QString& query = queries[state.range(0)];
  const QString from = query.isEmpty() ? QStringLiteral("a") : QString();
  pages::StudentsRowsModel model;
  model.reset(&students, QString(), QDate::currentDate());
  model.filter(QStringLiteral("a"));  // the search keys are lowered at the first search after a read
  std::vector<double> runs;
  for (auto _ : state) {
    model.filter(members::normalizedQuery(from));
    const auto begin = bench::Clock::now();
    model.filter(members::normalizedQuery(query));
    runs.push_back(bench::msSince(begin));
  }
  state.counters["listed"] = model.listedCount();
  bench::report(state, "members page: keystroke '" + query.toStdString() + "'", LargeClub::get().members(), runs,
                kKeystrokeTargetMs, 0);
}
BENCHMARK(BM_PageKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first keystroke after a read, which also lowers every member's searched texts.
void BM_FirstKeystroke(benchmark::State& state) {
  static const std::vector<models::Student> students = loaded();
  std::vector<double> runs;
  for (auto _ : state) {
    pages::StudentsRowsModel model;
    model.reset(&students, QString(), QDate::currentDate());
    const auto begin = bench::Clock::now();
    model.filter(QStringLiteral("a"));
    runs.push_back(bench::msSince(begin));
  }
  bench::report(state, "members page: first keystroke 'a'", LargeClub::get().members(), runs, kKeystrokeTargetMs, 0);
}
BENCHMARK(BM_FirstKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::pageBenchmarkMain(argc, argv); }
