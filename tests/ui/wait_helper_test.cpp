/*
 * Checks the test-support waits. wait runs the event loop until a QCoro task ends, returning its
 * value or rethrowing its error, and throws WaitTimeout at its deadline. waitUntil runs the loop
 * until a condition holds and returns an AssertionResult. expectNothingFor only runs the loop for
 * a set time. The coroutines below each await a single-shot timer and act as a task that hangs,
 * one that returns a value and one that throws.
 */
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
  // The timer lives in the coroutine's frame, so it stays alive across the co_await.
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
    // The timeout's message must name this file and line, and also the 200 ms deadline.
    EXPECT_NE(what.find("wait_helper_test.cpp:"), std::string::npos) << what;
    EXPECT_NE(what.find("200 ms"), std::string::npos) << what;
  }
  // The loose 10 s bound only shows that the wait did not sit out the hour-long timer.
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST(WaitHelper, AHealthyTaskStillGivesItsResultOrItsError) {
  EXPECT_EQ(testsupport::wait(after(10ms, 7)), 7);
  // A task held in a variable can also be waited on, and even a 0 ms timer needs the event loop to
  // run before it fires.
  auto task = after(0ms, 3);
  EXPECT_EQ(testsupport::wait(task), 3);
  EXPECT_THROW(testsupport::wait(failsAfter(10ms)), std::logic_error);
  EXPECT_GT(testsupport::defaultWaitDeadline, std::chrono::seconds(30));
}

TEST(WaitHelper, ATaskFinishingAfterItsDeadlineDoesNotTouchTheWaitThatGaveUp) {
  // This wait gives up on the 150 ms task at 20 ms. The next wait lasts 300 ms, which is long
  // enough for the abandoned task to end during it.
  EXPECT_THROW(testsupport::wait(after(150ms, 1), 20ms), testsupport::WaitTimeout);
  // The abandoned task finishes while this one runs.
  EXPECT_EQ(testsupport::wait(after(300ms, 2)), 2);
}

TEST(WaitHelper, AConditionWaitReturnsOnceTheConditionHoldsRunningTheEventLoop) {
  bool fired = false;
  QTimer::singleShot(20ms, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(testsupport::waitUntil([&] { return fired; }, "the timer"));
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(testsupport::waitUntil([] { return true; }));
}

TEST(WaitHelper, AMissedConditionFailsNamingWhatWasAwaitedAndTheLine) {
  // A missed condition gives a failed AssertionResult whose message carries the description, the
  // caller's file and line, and the deadline.
  const ::testing::AssertionResult never = testsupport::waitUntil([] { return false; }, "the sunrise", 50ms);
  EXPECT_FALSE(never);
  const std::string what = never.message();
  EXPECT_NE(what.find("the sunrise"), std::string::npos) << what;
  EXPECT_NE(what.find("wait_helper_test.cpp:"), std::string::npos) << what;
  EXPECT_NE(what.find("50 ms"), std::string::npos) << what;

  // A condition that holds after the deadline still fails the wait, which says so once
  // the work under way has ended.
  bool late = false;
  QTimer::singleShot(350ms, [&] { late = true; });
  // The timer fires 50 ms after the 300 ms deadline.
  const ::testing::AssertionResult missed = testsupport::waitUntil([&] { return late; }, "the late timer", 300ms);
  EXPECT_FALSE(missed);
  EXPECT_TRUE(late) << "the wait gave the work under way no time to end";
  EXPECT_NE(std::string(missed.message()).find("it came after"), std::string::npos) << missed.message();
}

TEST(WaitHelper, ABoundedWaitForNothingStillRunsTheEventLoop) {
  bool fired = false;
  QTimer::singleShot(0ms, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  // The 0 ms timer fires while the loop runs, and the call still lasts the full 30 ms.
  testsupport::expectNothingFor(30ms, "nothing but the timer");
  EXPECT_TRUE(fired);
  EXPECT_GE(clock.elapsed(), 30);
}
