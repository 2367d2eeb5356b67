// The attendance sheet of the large club, as its page state runs it: opening (the
// members, then the day's records) and saving the day, with the longest time the
// event loop stood still meanwhile (a 16 ms timer keeps ticking on this thread).
// The page builds its services on the default cloud app, so the club's members and
// attendance records are copied into a default app on the embedded store first.
// Floors: plain SQLite reading the same rows, and writing the day's rows in one
// transaction after the day's lookup. Run with --members=N (250 to 2,000).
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

#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "pages/attendance/attendance_page_state.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/store/embedded/embedded_database.h"
#include "services/attendance_service.h"

namespace {

using bench::LargeClub;
using pages::AttendancePageState;

// The default app's data folder, holding a copy of the large club's members and attendance.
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
    LargeClub& club = LargeClub::get();
    QCoro::waitFor(cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(m_dir.path())));
    const QString root = QStringLiteral("clubs/") + club.clubId() + u'/';
    for (const QString& collection : {QStringLiteral("students"), QStringLiteral("attendance")}) copy(root + collection);
    // The copy went through the write-ahead log; fold it into the file, as a store in use would have.
    cloud::CloudApp::instance().embeddedDatabase()->db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    m_day = QDate::fromString(club.attendanceDays().last(), QStringLiteral("yyyy-MM-dd"));
  }

  static void copy(const QString& collection) {
    store::DocumentStore target = cloud::CloudApp::instance().firestore();
    QString after;
    for (;;) {
      const std::vector<store::DocumentSnapshot> page =
          LargeClub::get().engine().listDocuments(collection, 5000, after);
      if (page.empty()) return;
      store::WriteBatch batch = target.batch();
      for (const store::DocumentSnapshot& doc : page) batch.set(target.doc(collection + u'/' + doc.id()), doc.data());
      QCoro::waitFor(batch.commit());
      after = page.back().id();
    }
  }

  QTemporaryDir m_dir;
  QDate m_day;
};

// Runs the event loop until `done` holds, with a 16 ms timer ticking on this thread;
// gives the run's time and the longest gap between two ticks, in milliseconds.
struct Run {
  double ms = 0;
  double longestGapMs = 0;
};

Run runUntil(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer run;
  run.start();
  bench::FrameGaps frames;
  start();
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double gap = frames.stop();
  return {static_cast<double>(run.nsecsElapsed()) / 1e6, gap};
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

// The floor of a save: the day's rows looked up, then each listed member's row written
// over the found one in one transaction.
double plainSaveMs(const QString& day, const std::vector<QString>& members) {
  platform::sqlite::Database& plain = LargeClub::get().plain();
  return bench::medianMs(
      [&] {
        QHash<QString, std::pair<QString, QString>> found;  // member -> id, createdAt
        bench::readRows(plain, "SELECT id, studentId, createdAt FROM attendance WHERE date = ?", {day},
                        [&](sqlite3_stmt* s) {
                          const auto column = [s](int c) {
                            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                     sqlite3_column_bytes(s, c));
                          };
                          if (!found.contains(column(1))) found.insert(column(1), {column(0), column(2)});
                        });
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        plain.writeTransaction([&] {
          for (const QString& member : members) {
            const auto it = found.constFind(member);
            plain.prepare("INSERT OR REPLACE INTO attendance VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bind(1, it != found.cend() ? it->first : member + day)
                .bind(2, LargeClub::get().clubId())
                .bind(3, member)
                .bind(4, day)
                .bind(5, QStringLiteral("present"))
                .bind(6, it != found.cend() ? it->second : now)
                .bind(7, now)
                .run();
          }
        });
      },
      7);
}

void BM_OpenSheet(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  std::vector<double> runs;
  double longestGap = 0;
  int listed = 0;
  for (auto _ : state) {
    AttendancePageState page;
    page.setClub(clubValue());
    page.setDate(club.day());
    const Run run = runUntil([&] { page.load(); }, [&] { return open(page); });
    if (page.day() != AttendancePageState::Day::Ready) state.SkipWithError("the day was not read");
    runs.push_back(run.ms);
    longestGap = std::max(longestGap, run.longestGapMs);
    listed = page.listedCount();
  }
  state.counters["listed"] = listed;
  state.counters["longest_gap_ms"] = longestGap;
  bench::report(state, "attendance sheet, open: longest frame gap", LargeClub::get().members(), {longestGap}, 50.0, 0);
  bench::report(state, "attendance sheet, open", LargeClub::get().members(), runs, 100.0,
                plainOpenMs(club.day().toString(QStringLiteral("yyyy-MM-dd"))));
}
BENCHMARK(BM_OpenSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The day saved again: every listed member's record found and rewritten.
void BM_SaveSheet(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  AttendancePageState page;
  page.setClub(clubValue());
  page.setDate(club.day());
  runUntil([&] { page.load(); }, [&] { return open(page); });
  if (!page.canSave()) {
    state.SkipWithError("the sheet cannot be saved");
    return;
  }
  std::vector<double> runs;
  double longestGap = 0;
  bool absent = false;
  for (auto _ : state) {
    absent = !absent;
    absent ? page.setAllAbsent() : page.setAllPresent();
    const Run run = runUntil([&] { page.save(); }, [&] { return !page.saving(); });
    runs.push_back(run.ms);
    longestGap = std::max(longestGap, run.longestGapMs);
  }
  std::vector<QString> members;
  for (const models::Student& s : page.listed()) members.push_back(s.id);
  state.counters["listed"] = static_cast<double>(members.size());
  state.counters["longest_gap_ms"] = longestGap;
  bench::report(state, "attendance sheet, save: longest frame gap", LargeClub::get().members(), {longestGap}, 50.0, 0);
  bench::report(state, "attendance sheet, save", LargeClub::get().members(), runs, 100.0,
                plainSaveMs(club.day().toString(QStringLiteral("yyyy-MM-dd")), members));
}
BENCHMARK(BM_SaveSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The service's save of the same day on the same store, without the page: what the
// page adds is the difference.
void BM_ServiceSave(benchmark::State& state) {
  SheetClub& club = SheetClub::get();
  LargeClub& large = LargeClub::get();
  services::AttendanceService service;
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
  bench::report(state, "attendance service save (every member)", large.members(), runs, 100.0, 0);
}
BENCHMARK(BM_ServiceSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int status = bench::runLargeClubBenchmarks(argc, argv, [] { SheetClub::get(); });
  cloud::CloudApp::shutdownAll();
  return status;
}
