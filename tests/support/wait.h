#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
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

}  // namespace testsupport
