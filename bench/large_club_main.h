#pragma once

// The main of a benchmark on the large club: takes "--members=N" out of the command
// line, hands the rest to the benchmark library, runs `prepare` (by default builds
// the club) before the first benchmark so that no benchmark's time includes it, runs
// the benchmarks and prints the closing table. Returns the program's exit status.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "bench_report.h"
#include "large_club.h"

namespace bench {

inline int runLargeClubBenchmarks(
    int argc, char** argv, const std::function<void()>& prepare = [] { LargeClub::get(); }) {
  try {
    LargeClub::takeMembersArgument(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printLines();
  return 0;
}

}  // namespace bench
