#pragma once

// What the service benchmarks share: the plain SQLite floor's row reader, timing, and
// the closing table with one line per operation: its time, its target and its ratio
// to the floor (plain SQLite doing the same work on the same rows, in the same run).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoroTask>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sqlite/sqlite_db.h"

// jemalloc's control interface, when the program runs on it.
extern "C" int mallctl(const char* name, void* oldp, std::size_t* oldlenp, void* newp, std::size_t newlen)
    __attribute__((weak));

namespace bench {

// The heap's resident memory in bytes (RssAnon: anonymous pages; Linux, zero
// elsewhere): pages of the mapped database file are not the program's memory and are
// not counted.
inline double heapResident() {
  // statm: size, resident, shared (file and shared memory) pages, ...
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
  if (fields.size() < 3) return 0;
  static const double pageBytes = static_cast<double>(sysconf(_SC_PAGESIZE));
  return (fields[1].toDouble() - fields[2].toDouble()) * pageBytes;
}

// The heap's highest resident size since it was last started over, sampled every
// millisecond on a thread of its own (the kernel keeps no peak of the heap alone).
class HeapPeak {
 public:
  static HeapPeak& get() {
    static auto* peak = new HeapPeak;  // runs until the process ends
    return *peak;
  }
  void startOver() {
    const double now = heapResident();
    std::lock_guard lock(m_mutex);
    m_peak = now;
  }
  double peak() {
    const double now = heapResident();
    std::lock_guard lock(m_mutex);
    m_peak = std::max(m_peak, now);
    return m_peak;
  }

 private:
  HeapPeak() {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        peak();
      }
    }).detach();
  }
  std::mutex m_mutex;
  double m_peak = 0;
};

// The heap's resident memory now and at its peak since startPeak(), in bytes.
struct Resident {
  double now = 0;
  double peak = 0;
};

inline Resident resident() {
  Resident r;
  r.now = heapResident();
  r.peak = std::max(r.now, HeapPeak::get().peak());
  return r;
}

// Gives the allocator's unused pages back to the system, then starts the peak over
// from what stays resident: the next peak counts what a piece of work takes, not
// memory kept from earlier work.
inline void startPeak() {
  constexpr const char* kPurgeEveryArena = "arena.4096.purge";
  if (mallctl) {
    mallctl(kPurgeEveryArena, nullptr, nullptr, nullptr, 0);
  } else {
    malloc_trim(0);
  }
  HeapPeak::get().startOver();
}

// Pages the process has mapped in so far without reading a disk (every thread):
// first touches of heap pages, and of a mapped file's pages already in the system's cache.
inline long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Of an even number of values, the mean of the two middle ones.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median time of `repeat` runs of `work`, in milliseconds.
inline double medianMs(const std::function<void()>& work, int repeat) {
  std::vector<double> runs;
  runs.reserve(static_cast<std::size_t>(repeat));
  for (int i = 0; i < repeat; ++i) {
    const auto start = Clock::now();
    work();
    runs.push_back(msSince(start));
  }
  return median(std::move(runs));
}

// Reads every row of `sql`, turning each value into what the store hands over: texts
// as QString, numbers as integers. Calls `row` with the statement for each row, after
// the values are read, for a floor that computes with them. Statements are prepared once.
inline std::size_t readRows(platform::sqlite::Database& plain, const char* sql, const std::vector<QString>& params = {},
                            const std::function<void(sqlite3_stmt*)>& row = {}) {
  static std::unordered_map<std::string, sqlite3_stmt*> statements;
  sqlite3* db = plain.handle();
  sqlite3_stmt*& stmt = statements[sql];
  if (!stmt && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  sqlite3_reset(stmt);
  std::vector<QByteArray> utf8;
  for (const QString& p : params) utf8.push_back(p.toUtf8());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), utf8[i].constData(), static_cast<int>(utf8[i].size()),
                      SQLITE_STATIC);
  }
  std::size_t rows = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
        benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                   sqlite3_column_bytes(stmt, c)));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
      }
    }
    if (row) row(stmt);
    ++rows;
  }
  return rows;
}

// Runs the call made by `start` (a task starts when it is made) to its end and gives
// its time in milliseconds. What the call returns replaces `out` after the clock
// stops: freeing the last call's result (a journal's thousands of entries) is no part
// of this one.
template <typename T>
double timedMs(const std::function<QCoro::Task<T>()>& start, T& out) {
  const auto begin = Clock::now();
  T result = QCoro::waitFor(start());
  const double ms = msSince(begin);
  out = std::move(result);
  return ms;
}

struct Line {
  std::string operation;
  int members = 0;
  double ms = 0;
  double targetMs = 0;
  double floorMs = 0;
};

inline std::vector<Line>& lines() {
  static std::vector<Line> all;
  return all;
}

// Puts `line` in the closing table. A benchmark runs more than once while the library
// sizes its loop: the last run's line stands in place of the earlier ones.
inline void setLine(const Line& line) {
  auto& all = lines();
  const auto same = std::find_if(all.begin(), all.end(), [&](const Line& l) { return l.operation == line.operation; });
  if (same != all.end()) {
    *same = line;
  } else {
    all.push_back(line);
  }
}

// The window's thread never stands still longer than this, whatever the club's size.
constexpr double kStallTargetMs = 50;

// Reports one operation: the median of `runsMs`, beside its target and its floor, as
// counters of the benchmark and as a line of the closing table.
inline void report(benchmark::State& state, const std::string& operation, int members,
                   const std::vector<double>& runsMs, double targetMs, double floorMs) {
  const double ms = median(runsMs);
  state.counters["ms"] = ms;
  state.counters["target_ms"] = targetMs;
  state.counters["floor_ms"] = floorMs;
  state.counters["vs_floor"] = floorMs > 0 ? ms / floorMs : 0;
  setLine({operation, members, ms, targetMs, floorMs});
}

// The line of one stall of the window's thread: the longest of the runs against the
// frame budget.
inline void reportStall(benchmark::State& state, const std::string& operation, int members, double longestStallMs) {
  state.counters["longest_stall_ms"] = longestStallMs;
  setLine({operation + " (longest stall)", members, longestStallMs, kStallTargetMs, 0});
}

inline void printLines() {
  std::printf("\n%-44s %8s %10s %10s %10s %9s  %s\n", "operation", "members", "ms", "target_ms", "floor_ms",
              "vs_floor", "target");
  for (const Line& l : lines()) {
    std::printf("%-44s %8d %10.2f %10.2f %10.2f %9.2f  %s\n", l.operation.c_str(), l.members, l.ms, l.targetMs,
                l.floorMs, l.floorMs > 0 ? l.ms / l.floorMs : 0.0, l.ms < l.targetMs ? "met" : "MISSED");
  }
  std::fflush(stdout);
}

}  // namespace bench
