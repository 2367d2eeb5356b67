#pragma once

// The main of every benchmark: makes the application, takes "--members=N" (and the
// benchmark's own options) out of the command line, hands the rest to the benchmark
// library, runs `prepare` (by default builds the club) before the first benchmark so
// that no benchmark's time includes it, runs the benchmarks, prints the closing table
// and closes the apps left open. Returns the program's exit status.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "bench_report.h"
#include "large_club.h"
#include "platform/cloud/cloud_app.h"

namespace bench {

struct MainOptions {
  // Fonts (the PDF layer measures texts with them) need a GUI application; without a
  // platform named in the environment it runs offscreen, no window shown.
  bool gui = false;
  std::function<void()> prepare = [] { LargeClub::get(); };
  // Takes the benchmark's own options out of the command line; throws on a bad one.
  std::function<void(int& argc, char** argv)> takeArguments;
  // After the closing table, with the apps still open; its status is the program's.
  std::function<int()> finish;
};

inline int benchmarkMain(int argc, char** argv, const MainOptions& options = {}) {
  std::unique_ptr<QCoreApplication> application;
  if (options.gui) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  try {
    LargeClub::takeMembersArgument(argc, argv);
    if (options.takeArguments) options.takeArguments(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (options.prepare) options.prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!lines().empty()) printLines();
  const int status = options.finish ? options.finish() : 0;
  cloud::CloudApp::shutdownAll();
  return status;
}

// The main of a benchmark of documents laid out with fonts, on data of its own: no
// club is built.
inline int documentBenchmarkMain(int argc, char** argv) {
  MainOptions options;
  options.gui = true;
  options.prepare = {};
  return benchmarkMain(argc, argv, options);
}

}  // namespace bench
