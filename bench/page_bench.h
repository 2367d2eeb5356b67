#pragma once

// What the page benchmarks share: targets scaled to the club's size, a page's load
// run on the event loop with the window thread's longest stall, and the closing
// table's lines for both.
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "frame_gaps.h"
#include "large_club.h"
#include "large_club_main.h"
#include "models/club.h"
#include "pages/components/club_value.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/sqlite/sqlite_db.h"
#include "services/session.h"

namespace bench {

// A target given for 1,000 members, for the club's number of members.
inline double scaledTarget(double msAtThousand) { return msAtThousand * LargeClub::get().members() / 1000.0; }

struct PageRun {
  double ms = 0;
  double longestStallMs = 0;
};

// Starts the work with `start` and runs the event loop until `done`, with a frame
// timer ticking on this thread: the run's time and its longest stall.
inline PageRun runPage(const std::function<void()>& start, const std::function<bool()>& done) {
  QElapsedTimer run;
  run.start();
  FrameGaps frames;
  start();
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double stall = frames.stop();
  return {static_cast<double>(run.nsecsElapsed()) / 1e6, stall};
}

// The line of one stall on the large club.
inline void reportStall(benchmark::State& state, const std::string& operation, double longestStallMs) {
  reportStall(state, operation, LargeClub::get().members(), longestStallMs);
}

// A page's runs: the median time beside its target (for 1,000 members, scaled) and
// floor, then the longest stall of all runs.
inline void reportPage(benchmark::State& state, const std::string& operation, const std::vector<PageRun>& runs,
                       double targetAtThousandMs, double floorMs) {
  std::vector<double> times;
  double stall = 0;
  for (const PageRun& r : runs) {
    times.push_back(r.ms);
    stall = std::max(stall, r.longestStallMs);
  }
  report(state, operation, LargeClub::get().members(), times, scaledTarget(targetAtThousandMs), floorMs);
  reportStall(state, operation, stall);
}

// The large club's store copied into `folder` and opened as the default app's, which
// the pages' services use.
inline void openDefaultAppOnLargeClub(const QTemporaryDir& folder) {
  LargeClub::get().copyStoreTo(folder.path());
  QCoro::waitFor(cloud::CloudApp::initializeDefault(cloud::DeploymentSettings::embeddedDefaults(folder.path())));
}

// A session over the default app, as the program hands its pages.
inline std::shared_ptr<services::Session> defaultAppSession() {
  return services::Session::overApp(cloud::CloudApp::instance());
}

// A session over `db` alone, without accounts, for pages that only read and write the
// store; with `clock`, reading the time from it.
inline std::shared_ptr<services::Session> sessionOver(store::DocumentStore db, services::Session::Clock clock = {}) {
  return std::make_shared<services::Session>(services::Session::Parts{.store = std::move(db),
                                                                      .auth = nullptr,
                                                                      .storage = nullptr,
                                                                      .rest = {},
                                                                      .settings = {},
                                                                      .clock = std::move(clock),
                                                                      .separateSignIn = {},
                                                                      .owner = nullptr});
}

// The large club as the pages are handed it.
inline pages::ClubValue largeClubValue() {
  models::Club club;
  club.id = LargeClub::get().clubId();
  club.name = QStringLiteral("Grand club");
  club.active = true;
  return pages::ClubValue(club);
}

// The main of a page benchmark: the pages' services use the default app, on a copy of
// the large club's store.
inline int pageBenchmarkMain(int argc, char** argv) {
  QTemporaryDir folder;
  MainOptions options;
  options.prepare = [&folder] { openDefaultAppOnLargeClub(folder); };
  return benchmarkMain(argc, argv, options);
}

}  // namespace bench
