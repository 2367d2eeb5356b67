// The large club's full backup on the embedded back end, as the backup page runs it:
// the read through the embedded store's REST interface (served in-process, SQL on
// the store's worker), the JSON streamed into gzip off the window's thread as the
// pages come, and the write to the local file storage. Prints the run's time beside
// a streaming floor (the plain tables' rows written as the same JSON through zlib),
// the heap's peak above the program (RssAnon) and the longest stall of a 16 ms timer
// on the window's thread.
//
//   bench_backup [--members=N]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "anon_memory.h"
#include "backup_reader.h"
#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "platform/archive/gzip.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/backup_stream.h"

namespace {

using bench::LargeClub;
using services::backupstream::JsonText;

constexpr double kPeakTargetMb = 100;
using bench::kStallTargetMs;

// Plain SQLite reading every row of the same collections and writing each as a
// document entry of the backup's JSON (same indentation, same writer) into zlib at
// the backup's level: what a streaming backup cannot do without.
QByteArray streamingFloorOnce() {
  static const char* const tables[] = {"students",          "attendance",         "financial_transactions",
                                       "insurance_payments", "registration_payments", "training_payments",
                                       "grade_payments",    "belt_payments",      "financial_settings"};
  sqlite3* db = LargeClub::get().plain().handle();
  archive::GzipWriter gzip;
  std::string text = "{\n  \"collections\": {";
  const auto flush = [&] {
    gzip.write(text.data(), static_cast<qsizetype>(text.size()));
    text.clear();
  };
  bool firstTable = true;
  for (const char* table : tables) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = std::string("SELECT * FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    text += firstTable ? "\n    " : ",\n    ";
    firstTable = false;
    JsonText::quote(text, table);
    text += ": ";
    const int columns = sqlite3_column_count(stmt);
    bool first = true;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      text += first ? "[\n      {\n        \"id\": " : ",\n      {\n        \"id\": ";
      first = false;
      JsonText::quote(text, std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))));
      text += ",\n        \"data\": ";
      JsonText data(text, 4);
      data.beginObject(static_cast<std::size_t>(columns - 1));
      for (int c = 1; c < columns; ++c) {
        data.key(sqlite3_column_name(stmt, c));
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: data.integer(sqlite3_column_int64(stmt, c)); break;
          case SQLITE_FLOAT: data.floating(sqlite3_column_double(stmt, c)); break;
          case SQLITE_NULL: data.null(); break;
          default:
            data.string(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      data.endObject();
      text += "\n      }";
      if (text.size() >= 256 * 1024) flush();
    }
    text += first ? "[]" : "\n    ]";
    sqlite3_finalize(stmt);
  }
  text += "\n  }\n}";
  flush();
  return gzip.finish();
}

double floorMs() {
  static const double ms = bench::medianMs([] { benchmark::DoNotOptimize(streamingFloorOnce().size()); }, 3);
  return ms;
}

// The longest gap between the ticks of a 16 ms timer on this (the window's) thread
// while `work` runs.
template <typename Work>
double longestStallMs(Work&& work) {
  bench::FrameGaps frames;
  work();
  return frames.stop();
}

// The whole cloud backup (read, JSON, gzip, write) with a frame timer ticking.
void BM_FullBackup(benchmark::State& state) {
  bench::BackupReader& s = bench::BackupReader::get();
  const QString clubId = LargeClub::get().clubId();
  std::vector<double> runs;
  double longestGapMs = 0;
  double peakBytes = 0;
  qint64 fileBytes = 0;
  std::string stalls;  // each run's, the first opening the preferences
  for (auto _ : state) {
    bench::startPeak();
    bench::AnonPeak peak;
    services::SavedBackup saved;
    const auto begin = bench::Clock::now();
    const double gap = longestStallMs([&] { saved = QCoro::waitFor(s.service->uploadCloudBackup(clubId)); });
    runs.push_back(bench::msSince(begin));
    peak.stop();
    longestGapMs = std::max(longestGapMs, gap);
    stalls += (stalls.empty() ? "" : " / ") + std::to_string(static_cast<int>(gap + 0.5));
    peakBytes = std::max(peakBytes, peak.peakAbove());
    const QString file = s.storage->root() + u'/' + saved.location;
    fileBytes = QFile(file).size();
    QFile::remove(file);
  }
  state.counters["file_mb"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["heap_peak_mb"] = peakBytes / 1e6;
  state.counters["longest_stall_ms"] = longestGapMs;
  const double floor = floorMs();
  bench::report(state, "full backup: read, JSON, gzip, write", LargeClub::get().members(), runs, 2 * floor, floor);
  std::printf("full backup at %d members: heap peak %.1f MB above the program (target < %.0f MB), "
              "longest stall %.1f ms (target < %.0f ms; runs %s ms), file %.1f MB\n",
              LargeClub::get().members(), peakBytes / 1e6, kPeakTargetMb, longestGapMs, kStallTargetMs,
              stalls.c_str(), static_cast<double>(fileBytes) / 1e6);
}
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A save whose dialog is closed; the cancellation is caught inside, since waitFor
// never returns from a task that throws.
QCoro::Task<void> cancelledSave(services::BackupRestService& service, QString clubId) {
  try {
    co_await service.saveBackup(std::move(clubId));
  } catch (const services::BackupCancelledException&) {
  }
}

// The same read and pack, the save dialog then closed: the stall of the stream alone,
// without the file's write (which the file storage makes on the window's thread).
void BM_BackupStreamOnly(benchmark::State& state) {
  bench::BackupReader& s = bench::BackupReader::get();
  const QString clubId = LargeClub::get().clubId();
  auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  dialog->setAnswer(std::nullopt);
  platform::system::SystemServices::setSaveFileDialog(dialog);
  std::vector<double> runs;
  double longestGapMs = 0;
  for (auto _ : state) {
    const auto begin = bench::Clock::now();
    const double gap = longestStallMs([&] { QCoro::waitFor(cancelledSave(*s.service, clubId)); });
    runs.push_back(bench::msSince(begin));
    longestGapMs = std::max(longestGapMs, gap);
  }
  platform::system::SystemServices::reset();
  state.counters["longest_stall_ms"] = longestGapMs;
  const double floor = floorMs();
  bench::report(state, "backup stream: read, JSON, gzip", LargeClub::get().members(), runs, 2 * floor, floor);
  std::printf("backup stream at %d members: longest stall %.1f ms (target < %.0f ms)\n", LargeClub::get().members(),
              longestGapMs, kStallTargetMs);
}
BENCHMARK(BM_BackupStreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::MainOptions options;
  options.prepare = [] {
    bench::BackupReader::get();
    floorMs();
  };
  return bench::benchmarkMain(argc, argv, options);
}
