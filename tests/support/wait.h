#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace testsupport {

namespace detail {

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done,
                          QEventLoop& loop) {
  try {
    result.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
  loop.quit();
}

inline QCoro::Task<void> runVoid(QCoro::Task<void> task, std::exception_ptr& error, bool& done, QEventLoop& loop) {
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
  loop.quit();
}

}  // namespace detail

// Runs the event loop until `task` finishes and returns its result or rethrows its
// error. (QCoro::waitFor never returns when the task throws.)
template <typename T>
T wait(QCoro::Task<T>&& task) {
  QEventLoop loop;
  std::exception_ptr error;
  bool done = false;
  if constexpr (std::is_void_v<T>) {
    auto runner = detail::runVoid(std::move(task), error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    auto runner = detail::runInto<T>(std::move(task), result, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

template <typename T>
T wait(QCoro::Task<T>& task) {
  return wait(std::move(task));
}

}  // namespace testsupport
