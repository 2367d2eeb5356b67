#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace testsupport {

// Long enough that no healthy task gets near it, even under sanitizers on a small
// machine, and far below the test runner's own limit.
inline constexpr std::chrono::milliseconds defaultWaitDeadline{std::chrono::seconds(120)};

// Thrown by `wait` when the task is still running at its deadline; names the call that waited.
class WaitTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

// Shared with the runner, which may finish after `wait` gave up on it: it must never
// write into a frame that is gone.
template <typename T>
struct WaitState {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <>
struct WaitState<void> {
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      state->result.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  if (state->loop) state->loop->quit();
}

inline std::string describe(const std::source_location& where, std::chrono::milliseconds deadline) {
  return std::string("testsupport::wait: the task awaited at ") + where.file_name() + ":" +
         std::to_string(where.line()) + " (" + where.function_name() + ") did not finish within " +
         std::to_string(deadline.count()) + " ms";
}

}  // namespace detail

// Runs the event loop until `task` finishes and returns its result or rethrows its
// error. (QCoro::waitFor never returns when the task throws.) A task still running at
// `deadline` fails the wait with WaitTimeout, naming the line that waited.
template <typename T>
T wait(QCoro::Task<T>&& task, std::chrono::milliseconds deadline = defaultWaitDeadline,
       std::source_location where = std::source_location::current()) {
  auto state = std::make_shared<detail::WaitState<T>>();
  QEventLoop loop;
  state->loop = &loop;
  auto runner = detail::runInto<T>(std::move(task), state);
  if (!state->done) {
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    timer.start(deadline);
    loop.exec();
    state->loop = nullptr;
    if (timedOut && !state->done) throw WaitTimeout(detail::describe(where, deadline));
  }
  state->loop = nullptr;
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

template <typename T>
T wait(QCoro::Task<T>& task, std::chrono::milliseconds deadline = defaultWaitDeadline,
       std::source_location where = std::source_location::current()) {
  return wait(std::move(task), deadline, where);
}

// How long a condition wait gives its condition: far more than any healthy run needs
// on a loaded machine, and nothing when the condition holds early.
inline constexpr std::chrono::milliseconds defaultConditionDeadline{std::chrono::seconds(20)};

// One turn of the event loop, deferred deletions included, as the program's own loop
// would make it.
inline void pumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until `done` holds. At `deadline` the wait fails, its result naming
// what was awaited and the line that waited; the loop then goes on for as long again,
// so that work still under way ends while the objects it uses are there and does not
// break the tests that follow. Use it as ASSERT_TRUE(waitUntil(...)).
template <typename Pred>
[[nodiscard]] ::testing::AssertionResult waitUntil(Pred&& done, std::string_view what = {},
                                                   std::chrono::milliseconds deadline = defaultConditionDeadline,
                                                   std::source_location where = std::source_location::current()) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= deadline.count()) {
      while (!done() && timer.elapsed() < 2 * deadline.count()) pumpEvents();
      const bool late = done();
      return ::testing::AssertionFailure()
             << (what.empty() ? std::string_view("the condition") : what) << ", awaited at " << where.file_name()
             << ":" << where.line() << ", did not come within " << deadline.count() << " ms"
             << (late ? "; it came after " : "; nor within ") << timer.elapsed() << " ms";
    }
    pumpEvents();
    // A breath between turns leaves the cores to the threads doing the awaited work.
    QThread::msleep(1);
  }
  return ::testing::AssertionSuccess();
}

// Runs the event loop for `span` where a test shows that something does NOT happen
// (`what`: nothing more arrives, a message stays away). Call it after a positive wait
// that proves the loop has handled what could have caused it.
inline void expectNothingFor(std::chrono::milliseconds span, std::string_view /*what*/) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < span.count()) pumpEvents();
}

}  // namespace testsupport
