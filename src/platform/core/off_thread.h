#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// Runs `work(part)` for each of `parts` parts side by side, every part but the first
// on Qt's thread pool and the first on the calling thread, and returns once all are
// done. For splitting one long step (decoding, indexing) whose parts share nothing
// they write.
template <typename Work>
void sideBySide(std::size_t parts, const Work& work) {
  std::vector<QFuture<void>> others;
  others.reserve(parts > 0 ? parts - 1 : 0);
  for (std::size_t part = 1; part < parts; ++part) others.push_back(QtConcurrent::run([&work, part] { work(part); }));
  if (parts > 0) work(std::size_t{0});
  for (QFuture<void>& other : others) other.waitForFinished();
}

}  // namespace platform
