/*
 * Runs a callable on Qt's pool and catches whatever it throws as an exception_ptr, which is
 * rethrown in the awaiting coroutine.
 */
#include "platform/core/off_thread.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

namespace platform {

QCoro::Task<void> offThread(std::function<void()> work) {
  QFuture<std::exception_ptr> future = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
    try {
      work();
    } catch (...) {
      // Catching everything keeps an exception from escaping onto a pool thread.
      return std::current_exception();
    }
    return nullptr;
  });
  const std::exception_ptr error = co_await future;
  if (error) std::rethrow_exception(error);
}

}  // namespace platform
