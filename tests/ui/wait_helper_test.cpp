#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <stdexcept>

#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

// A task that does not finish within any test: it awaits an hour-long timer.
QCoro::Task<int> never() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(std::chrono::hours(1));
  co_await timer;
  co_return 1;
}

QCoro::Task<int> after(std::chrono::milliseconds delay, int value) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(delay);
  co_await timer;
  co_return value;
}

QCoro::Task<void> failsAfter(std::chrono::milliseconds delay) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(delay);
  co_await timer;
  throw std::logic_error("refusé");
}

}  // namespace

TEST(WaitHelper, AHungTaskFailsAtItsDeadlineNamingTheLineThatWaited) {
  QElapsedTimer clock;
  clock.start();
  try {
    testsupport::wait(never(), 200ms);
    FAIL() << "the wait returned from a task that never finishes";
  } catch (const testsupport::WaitTimeout& timeout) {
    const std::string what = timeout.what();
    EXPECT_NE(what.find("wait_helper_test.cpp:"), std::string::npos) << what;
    EXPECT_NE(what.find("200 ms"), std::string::npos) << what;
  }
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(WaitHelper, AHealthyTaskStillGivesItsResultOrItsError) {
  EXPECT_EQ(testsupport::wait(after(10ms, 7)), 7);
  auto task = after(0ms, 3);
  EXPECT_EQ(testsupport::wait(task), 3);
  EXPECT_THROW(testsupport::wait(failsAfter(10ms)), std::logic_error);
  EXPECT_GT(testsupport::defaultWaitDeadline, std::chrono::seconds(30));
}

TEST(WaitHelper, ATaskFinishingAfterItsDeadlineDoesNotTouchTheWaitThatGaveUp) {
  EXPECT_THROW(testsupport::wait(after(150ms, 1), 20ms), testsupport::WaitTimeout);
  // The abandoned task finishes while this one runs.
  EXPECT_EQ(testsupport::wait(after(300ms, 2)), 2);
}
