#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// Runs `work` on Qt's thread pool and resumes the caller on its own thread once it is
// done; what `work` throws is thrown again there, so a caller reports a failure as
// if the work had run in place. For file writes, decoding and other long steps that
// must not hold the window's thread. What `work` holds is freed on the pool too.
QCoro::Task<void> offThread(std::function<void()> work);

// The same with a result, moved (not copied) to the caller: a large one costs the
// caller's thread nothing.
template <typename T>
QCoro::Task<T> offThread(std::function<T()> work) {
  auto result = std::make_shared<std::optional<T>>();
  std::function<void()> run = [result, work = std::move(work)] { result->emplace(work()); };
  co_await offThread(std::move(run));
  co_return std::move(**result);
}

}  // namespace platform
