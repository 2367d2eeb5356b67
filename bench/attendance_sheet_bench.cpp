// The attendance sheet of the large club, as its page state runs it: opening (the
// members, then the day's records) and saving the day, with the longest time the
// event loop stood still meanwhile (a 16 ms timer keeps ticking on this thread).
// The page builds its services on the default cloud app, which opens a copy of the
// large club's store.
// Floors: plain SQLite reading the same rows, and writing the day's rows in one
// transaction after the day's lookup. Run with --members=N (250 to 2,000); the time
// targets scale with N, the stalls' do not.
#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "attendance_floor.h"
#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "page_bench.h"
#include "pages/attendance/attendance_page_state.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/deployment_settings.h"
#include "services/attendance_service.h"

namespace {

using bench::LargeClub;
using pages::AttendancePageState;

// The default app's data folder, holding a copy of the large club's store: its file
// copied whole, so that the store's rows lie as the club wrote them, day after day, as
// the floor's do.
class SheetClub {
 public:
  static SheetClub& get() {
    static SheetClub club;
    return club;
  }

  const QDate& day() const { return m_day; }

 private:
  SheetClub() {
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    bench::openDefaultAppOnLargeClub(m_dir);
    m_day = QDate::fromString(LargeClub::get().attendanceDays().last(), QStringLiteral("yyyy-MM-dd"));
  }

  QTemporaryDir m_dir;
  QDate m_day;
};

using Run = bench::PageRun;

Run runUntil(const std::function<void()>& start, const std::function<bool()>& done) {
  return bench::runPage(start, done);
}

pages::ClubValue clubValue() {
  models::Club club;
  club.id = LargeClub::get().clubId();
  club.name = QStringLiteral("Grand club");
  return pages::ClubValue(club);
}

bool open(const AttendancePageState& page) {
  return !page.loading() && page.day() != AttendancePageState::Day::Loading;
}

// The floor of an opening: every member's row, then the day's rows.
double plainOpenMs(const QString& day) {
  platform::sqlite::Database& plain = LargeClub::get().plain();
  return bench::medianMs(
      [&] {
        bench::readRows(plain, "SELECT * FROM students ORDER BY lastName");
        bench::readRows(plain, "SELECT * FROM attendance WHERE date = ?", {day});
      },
      7);
}

// The floor of a save (see plainAttendanceSave) of the listed members, whose status
// each run turns over as the page's runs do.
double plainSaveMs(const QString& day, const std::vector<QString>& members) {
  platform::sqlite::Database& plain = LargeClub::get().plain();
  bool absent = false;
  return bench::medianMs(
      [&] {
        absent = !absent;
        const QString status = absent ? QStringLiteral("absent") : QStringLiteral("present");
        bench::plainAttendanceSave(
            plain, day, static_cast<int>(members.size()), [&](int i) { return members[static_cast<std::size_t>(i)]; },
            [&](int) { return status; },
            [&](const QString& member, const QString& memberStatus, const QString& now) {
              plain.prepare("INSERT INTO attendance VALUES (?, ?, ?, ?, ?, ?, ?)")
                  .bind(1, member + day)
                  .bind(2, LargeClub::get().clubId())
                  .bind(3, member)
                  .bind(4, day)
                  .bind(5, memberStatus)
                  .bind(6, now)
                  .bind(7, now)
                  .run();
            });
      },
      7);
}

void BM_OpenSheet(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  std::vector<Run> runs;
  int listed = 0;
  for (auto _ : state) {
    AttendancePageState page;
    page.setSession(bench::defaultAppSession());
    page.setClub(clubValue());
    page.setDate(club.day());
    const Run run = runUntil([&] { page.load(); }, [&] { return open(page); });
    if (page.day() != AttendancePageState::Day::Ready) state.SkipWithError("the day was not read");
    runs.push_back(run);
    listed = page.listedCount();
  }
  state.counters["listed"] = listed;
  bench::reportPage(state, "attendance sheet, open", runs, 100.0,
                    plainOpenMs(club.day().toString(QStringLiteral("yyyy-MM-dd"))));
}
BENCHMARK(BM_OpenSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The day saved again: every listed member's record found and rewritten.
void BM_SaveSheet(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  AttendancePageState page;
  page.setSession(bench::defaultAppSession());
  page.setClub(clubValue());
  page.setDate(club.day());
  runUntil([&] { page.load(); }, [&] { return open(page); });
  if (!page.canSave()) {
    state.SkipWithError("the sheet cannot be saved");
    return;
  }
  std::vector<Run> runs;
  bool absent = false;
  for (auto _ : state) {
    absent = !absent;
    absent ? page.setAllAbsent() : page.setAllPresent();
    runs.push_back(runUntil([&] { page.save(); }, [&] { return !page.saving(); }));
  }
  std::vector<QString> members;
  for (const models::Student& s : page.listed()) members.push_back(s.id);
  state.counters["listed"] = static_cast<double>(members.size());
  bench::reportPage(state, "attendance sheet, save", runs, 100.0,
                    plainSaveMs(club.day().toString(QStringLiteral("yyyy-MM-dd")), members));
}
BENCHMARK(BM_SaveSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The service's save of the same day on the same store, without the page: what the
// page adds is the difference.
void BM_ServiceSave(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  LargeClub& large = LargeClub::get();
  services::AttendanceService service = bench::defaultAppSession()->attendance();
  const QString day = club.day().toString(QStringLiteral("yyyy-MM-dd"));
  std::vector<double> runs;
  bool absent = false;
  for (auto _ : state) {
    absent = !absent;
    services::AttendanceStatuses statuses;
    for (const QString& id : large.studentIds())
      statuses.emplace_back(id, absent ? QStringLiteral("absent") : QStringLiteral("present"));
    const auto start = bench::Clock::now();
    QCoro::waitFor(service.saveAttendanceBatch(large.clubId(), day, std::move(statuses)));
    runs.push_back(bench::msSince(start));
  }
  bench::report(state, "attendance service save (every member)", large.members(), runs, bench::scaledTarget(100.0), 0);
}
BENCHMARK(BM_ServiceSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  bench::MainOptions options;
  options.prepare = [] { SheetClub::get(); };
  return bench::benchmarkMain(argc, argv, options);
}
