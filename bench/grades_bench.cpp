// The grades pages on the large club: the list's load through its page state and the
// default app (the members' read, the active ones kept and made searchable, the
// cards' model), with the longest stall of the window's thread meanwhile; a
// keystroke of the search on the loaded page, with the first screen of cards made;
// and a member's grade sheet reading its promotions among those of the whole club.
// The list's load is set against the plain SQLite read of the same rows, its floor.
// Run with --members=N (250 to 2,000); page targets scale with N.
#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "models/belt_grades.h"
#include "page_bench.h"
#include "pages/grades/grade_student_page_state.h"
#include "pages/grades/grades_page_state.h"
#include "services/grade_service.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;

constexpr double kPageTargetMs = 100;
constexpr double kKeystrokeTargetMs = 16;
constexpr int kPromotionsPerMember = 3;
// The cards a window shows at once, whose texts a keystroke makes.
constexpr int kCardsOnScreen = 20;

bool loaded(const pages::GradesPageState& page) { return !page.loading(); }

void BM_GradesListLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  std::vector<bench::PageRun> runs;
  int cards = 0;
  for (auto _ : state) {
    pages::GradesPageState page;
    page.setSession(bench::defaultAppSession());
    page.setProperty("club", QVariant::fromValue(bench::largeClubValue()));
    runs.push_back(bench::runPage([&] { page.load(); }, [&] { return loaded(page); }));
    cards = page.listedCount();
  }
  if (cards == 0) state.SkipWithError("no member was listed");
  const double floor = bench::medianMs(
      [&] { bench::readRows(club.plain(), "SELECT * FROM students WHERE clubId = ? ORDER BY lastName", {club.clubId()}); },
      5);
  bench::reportPage(state, "grades list: load the members", runs, kPageTargetMs, floor);
  state.counters["cards"] = cards;
}
BENCHMARK(BM_GradesListLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One keystroke on the loaded list: the search over the members and the first
// screen of cards.
void BM_GradesSearch(benchmark::State& state) {
  pages::GradesPageState page;
  page.setSession(bench::defaultAppSession());
  page.setProperty("club", QVariant::fromValue(bench::largeClubValue()));
  bench::runPage([&] { page.load(); }, [&] { return loaded(page); });
  const QString queries[] = {QStringLiteral("a"), QStringLiteral("jaune"), QStringLiteral("8e"),
                             QStringLiteral("vmr-05"), QString()};
  std::vector<double> runs;
  for (auto _ : state) {
    for (const QString& query : queries) {
      const auto begin = bench::Clock::now();
      page.setSearchText(query);
      const pages::GradesRowsModel& model = *page.rowsModel();
      for (int row = 0; row < std::min(kCardsOnScreen, model.rowCount()); ++row) {
        for (int role : {pages::GradesRowsModel::TitleRole, pages::GradesRowsModel::SubtitleRole,
                         pages::GradesRowsModel::InitialRole})
          benchmark::DoNotOptimize(model.data(model.index(row), role));
      }
      runs.push_back(bench::msSince(begin));
    }
  }
  bench::report(state, "grades list: one keystroke of search", LargeClub::get().members(), runs, kKeystrokeTargetMs,
                0);
}
BENCHMARK(BM_GradesSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every member with a few promotions, written once.
void seedPromotions(LargeClub& club) {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  services::StudentService students(club.db());
  const std::vector<models::Student> all = QCoro::waitFor(students.getStudents(club.clubId()));
  const QStringList& grades = models::colourGrades();
  qint64 id = 1;
  store::WriteBatch batch = club.db().batch();
  int pending = 0;
  for (const models::Student& s : all) {
    for (int p = 0; p < kPromotionsPerMember; ++p) {
      const pages::GradeFormResult answer{grades[p + 1], models::keupForGrade(grades[p + 1]), std::nullopt,
                                          models::LocalDateTime(QDateTime(QDate(2022 + p, 6, 1), QTime(0, 0))), {}};
      const models::GradeHistory record =
          pages::grades::promotionRecord(s, answer, models::LocalDateTime::now(), ++id);
      batch.set(club.db().collection(QStringLiteral("clubs")).doc(club.clubId())
                    .collection(QStringLiteral("grade_history")).doc(record.id),
                record.toMap());
      if (++pending == 400) {
        QCoro::waitFor(batch.commit());
        batch = club.db().batch();
        pending = 0;
      }
    }
  }
  if (pending > 0) QCoro::waitFor(batch.commit());
}

void BM_GradeSheetHistory(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  seedPromotions(club);
  services::GradeService service(club.db());
  const QString member = club.studentIds()[club.studentIds().size() / 2];
  std::vector<double> runs;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto begin = bench::Clock::now();
    const std::vector<models::GradeHistory> history =
        QCoro::waitFor(service.getStudentGradeHistory(club.clubId(), member));
    rows = static_cast<std::size_t>(pages::grades::historyRows(history).size());
    runs.push_back(bench::msSince(begin));
  }
  state.counters["promotions"] = static_cast<double>(rows);
  bench::report(state, "grade sheet: one history, 3 per member", club.members(), runs, bench::scaledTarget(kPageTargetMs),
                0);
}
BENCHMARK(BM_GradeSheetHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::pageBenchmarkMain(argc, argv); }
