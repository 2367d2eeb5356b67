// The large club's two exports: its backup data map, read from the store once before
// the benchmarks, written as a workbook (every record) and as a report (200 records per
// collection), through the save-dialog and file-writer fakes. Target: a few seconds
// each. The floor is writing the same map as JSON text, the least any export of it
// costs.
//
//   bench_exports [--members=N] [--write=folder]
//
// With --write the two files are also saved as large_club.xlsx and large_club.docx in
// that folder, for opening them in an office suite (tools/docx_check.sh).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bench_report.h"
#include "club_data_map.h"
#include "large_club.h"
#include "platform/system/fake_file_writer.h"
#include "platform/system/fake_save_file_dialog.h"
#include "platform/system/system_services.h"
#include "services/export_service.h"

namespace {

using bench::LargeClub;
using Json = nlohmann::ordered_json;

constexpr double kTargetMs = 5000;  // "a few seconds"

const QString kSaved = QStringLiteral("/export");

Json& clubData() {
  static Json data = QCoro::waitFor(bench::clubDataMap(LargeClub::get().db(), LargeClub::get().clubId()));
  return data;
}

std::shared_ptr<platform::system::FakeFileWriter>& writer() {
  static std::shared_ptr<platform::system::FakeFileWriter> fake;
  return fake;
}

double floorMs() {
  static const double ms = bench::medianMs([] { benchmark::DoNotOptimize(clubData().dump().size()); }, 3);
  return ms;
}

using Export = QCoro::Task<QString> (services::ExportService::*)(nlohmann::ordered_json, QString);

void runExport(benchmark::State& state, Export method, const char* operation) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    Json copy = clubData();  // the page hands its own map over
    state.ResumeTiming();
    const auto start = bench::Clock::now();
    services::ExportService service;
    const QString path = QCoro::waitFor((service.*method)(std::move(copy), QStringLiteral("velmaron_club")));
    runs.push_back(bench::msSince(start));
    benchmark::DoNotOptimize(path.size());
  }
  state.counters["bytes"] = static_cast<double>(writer()->files().value(kSaved).size());
  bench::report(state, operation, LargeClub::get().members(), runs, kTargetMs, floorMs());
}

void BM_ExportWorkbook(benchmark::State& state) {
  runExport(state, &services::ExportService::exportExcel, "workbook export (every record)");
}
BENCHMARK(BM_ExportWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExportReport(benchmark::State& state) {
  runExport(state, &services::ExportService::exportWord, "report export (200 records per collection)");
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
  services::ExportService service;
  QCoro::waitFor((service.*method)(clubData(), QStringLiteral("velmaron_club")));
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
  QCoreApplication app(argc, argv);
  QString folder;
  try {
    LargeClub::takeMembersArgument(argc, argv);
    folder = takeWriteFolder(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  auto dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  dialog->setAnswer(kSaved);
  writer() = std::make_shared<platform::system::FakeFileWriter>();
  platform::system::SystemServices::setSaveFileDialog(dialog);
  platform::system::SystemServices::setFileWriter(writer());

  // Built and read before the first benchmark, so that no benchmark's time includes it.
  LargeClub::get();
  const auto start = bench::Clock::now();
  std::size_t records = 0;
  for (const auto& [name, list] : clubData()["collections"].items()) records += list.size();
  std::printf("large club data map: %zu records read in %.0f ms\n", records, bench::msSince(start));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::printLines();

  if (!folder.isEmpty()) {
    if (!QDir().mkpath(folder)) return 1;
    if (!writeSample(folder, QStringLiteral("large_club.xlsx"), &services::ExportService::exportExcel) ||
        !writeSample(folder, QStringLiteral("large_club.docx"), &services::ExportService::exportWord)) {
      return 1;
    }
  }
  return 0;
}
