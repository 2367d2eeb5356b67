// The large club's two exports as the backup page makes them: from the button to the
// file, the club read through the embedded store's REST interface (after the
// account's checks) straight into the workbook (every record) or the report (200
// records per collection), then saved through the save-dialog and file-writer fakes.
// Prints each export's time beside its target and the heap's peak above the program
// (RssAnon).
//
//   bench_exports [--members=N] [--write=folder]
//
// With --write the two files are also saved as large_club.xlsx and large_club.docx in
// that folder, for opening them in an office suite (tools/docx_check.sh).
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "anon_memory.h"
#include "backup_reader.h"
#include "bench_report.h"
#include "large_club.h"
#include "large_club_main.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/export_service.h"

namespace {

using bench::LargeClub;

constexpr double kWorkbookTargetMs = 5000;
constexpr double kReportTargetMs = 2000;
constexpr double kPeakTargetMb = 300;

const QString kSaved = QStringLiteral("/export");

std::shared_ptr<platform::system::FakeFileWriter>& writer() {
  static std::shared_ptr<platform::system::FakeFileWriter> fake;
  return fake;
}

using Export = QCoro::Task<services::SavedExport> (services::ExportService::*)(services::BackupRestService&, QString,
                                                                               QString);

QCoro::Task<services::SavedExport> runOnce(Export method) {
  services::ExportService service;
  return (service.*method)(*bench::BackupReader::get().service, LargeClub::get().clubId(),
                           QStringLiteral("velmaron_club"));
}

void runExport(benchmark::State& state, Export method, const char* operation, double targetMs) {
  std::vector<double> runs;
  double peakBytes = 0;
  for (auto _ : state) {
    bench::startPeak();
    bench::AnonPeak peak;
    const auto start = bench::Clock::now();
    const services::SavedExport saved = QCoro::waitFor(runOnce(method));
    runs.push_back(bench::msSince(start));
    peak.stop();
    peakBytes = std::max(peakBytes, peak.peakAbove());
    benchmark::DoNotOptimize(saved.path.size());
  }
  state.counters["bytes"] = static_cast<double>(writer()->files().value(kSaved).size());
  state.counters["heap_peak_mb"] = peakBytes / 1e6;
  bench::report(state, operation, LargeClub::get().members(), runs, targetMs, 0);
  std::printf("%s at %d members: heap peak %.1f MB above the program (target < %.0f MB)\n", operation,
              LargeClub::get().members(), peakBytes / 1e6, kPeakTargetMb);
}

void BM_ExportWorkbook(benchmark::State& state) {
  runExport(state, &services::ExportService::exportExcel, "workbook export, store to file", kWorkbookTargetMs);
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportReport(benchmark::State& state) {
  runExport(state, &services::ExportService::exportWord, "report export, store to file", kReportTargetMs);
}
BENCHMARK(BM_ExportReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Takes "--write=folder" out of the command line.
QString takeWriteFolder(int& argc, char** argv) {
  QString folder;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write=", 8) == 0) {
      folder = QString::fromLocal8Bit(argv[i] + 8);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return folder;
}

bool writeSample(const QString& folder, const QString& name, Export method) {
  QCoro::waitFor(runOnce(method));
  QFile file(QDir(folder).filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(writer()->files().value(kSaved)) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return false;
  }
  std::printf("%s\n", qPrintable(file.fileName()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QString folder;
  bench::MainOptions options;
  options.takeArguments = [&folder](int& argc, char** argv) { folder = takeWriteFolder(argc, argv); };
  options.prepare = [] {
    auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
    dialog->setAnswer(kSaved);
    writer() = std::make_shared<platform::system::FakeFileWriter>();
    platform::system::SystemServices::setSaveFileDialog(dialog);
    platform::system::SystemServices::setFileWriter(writer());
    bench::BackupReader::get();
  };
  options.finish = [&folder] {
    if (folder.isEmpty()) return 0;
    if (!QDir().mkpath(folder)) return 1;
    if (!writeSample(folder, QStringLiteral("large_club.xlsx"), &services::ExportService::exportExcel) ||
        !writeSample(folder, QStringLiteral("large_club.docx"), &services::ExportService::exportWord)) {
      return 1;
    }
    return 0;
  };
  return bench::benchmarkMain(argc, argv, options);
}
