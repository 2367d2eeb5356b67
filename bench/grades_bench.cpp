// The grades pages on the large club (1,000 members): the list's load (the members'
// read, the active ones kept, a card each) with the longest stall of the window's
// thread meanwhile, the search redone at each keystroke, and a member's grade sheet
// reading its promotions among those of the whole club. The list's load is set against
// the plain SQLite read of the same rows, its floor.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "models/belt_grades.h"
#include "pages/grades/grade_student_page_state.h"
#include "pages/grades/grades_page_state.h"
#include "pages/members/students_page_state.h"
#include "services/grade_service.h"
#include "services/student_service.h"

namespace {

using bench::LargeClub;

constexpr double kPageTargetMs = 100;
constexpr double kFrameStallTargetMs = 50;
constexpr double kKeystrokeTargetMs = 16;
constexpr int kPromotionsPerMember = 3;

// What the list does on opening: the read, then its own work on this thread.
QCoro::Task<QVariantList> loadList(services::StudentService& service, QString clubId) {
  const std::vector<models::Student> active = models::activeMembers(co_await service.getStudents(clubId));
  co_return pages::grades::cardRows(active);
}

void BM_GradesListLoad(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StudentService service(club.db());
  std::vector<double> runs;
  double longestGapMs = 0;
  qsizetype cards = 0;
  for (auto _ : state) {
    // A 16 ms timer stands for the frames: the longest gap between its ticks is how
    // long the window's thread stood still.
    QElapsedTimer sinceTick;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    double gap = 0;
    QObject::connect(&frame, &QTimer::timeout, [&] {
      gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    sinceTick.start();
    frame.start();
    const auto begin = bench::Clock::now();
    cards = QCoro::waitFor(loadList(service, club.clubId())).size();
    runs.push_back(bench::msSince(begin));
    gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    frame.stop();
    longestGapMs = std::max(longestGapMs, gap);
  }
  const double floor = bench::medianMs(
      [&] { bench::readRows(club.plain(), "SELECT * FROM students WHERE clubId = ? ORDER BY lastName", {club.clubId()}); },
      5);
  // The load's line last, so that the benchmark's own counters are the load's.
  bench::report(state, "grades list: longest stall of the window", club.members(), {longestGapMs},
                kFrameStallTargetMs, 0);
  bench::report(state, "grades list: load the members", club.members(), runs, kPageTargetMs, floor);
  state.counters["cards"] = static_cast<double>(cards);
  state.counters["longest_gap_ms"] = longestGapMs;
}
BENCHMARK(BM_GradesListLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One keystroke: the search over the listed members and their cards.
void BM_GradesSearch(benchmark::State& state) {
  LargeClub& club = LargeClub::get();
  services::StudentService service(club.db());
  const std::vector<models::Student> active =
      models::activeMembers(QCoro::waitFor(service.getStudents(club.clubId())));
  const QString queries[] = {QStringLiteral("a"), QStringLiteral("jaune"), QStringLiteral("8e"), QStringLiteral("vmr-05")};
  std::vector<double> runs;
  for (auto _ : state) {
    for (const QString& query : queries) {
      const auto begin = bench::Clock::now();
      benchmark::DoNotOptimize(pages::grades::cardRows(
          pages::grades::filterStudents(active, pages::members::normalizedQuery(query))));
      runs.push_back(bench::msSince(begin));
    }
  }
  bench::report(state, "grades list: one keystroke of search", club.members(), runs, kKeystrokeTargetMs, 0);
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
  bench::report(state, "grade sheet: one history, 3 per member", club.members(), runs, kPageTargetMs, 0);
}
BENCHMARK(BM_GradeSheetHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::runLargeClubBenchmarks(argc, argv);
}
