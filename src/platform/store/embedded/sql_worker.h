#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "platform/store/embedded/spin_wait.h"

namespace store::embedded {

// One thread that runs jobs in the order they were posted, so that operations
// issued in order apply in order. Jobs still queued when the worker is destroyed
// run before it ends.
class SqlWorker {
 public:
  SqlWorker();
  ~SqlWorker();
  SqlWorker(const SqlWorker&) = delete;
  SqlWorker& operator=(const SqlWorker&) = delete;

  void post(std::function<void()> job);
  // How many jobs were posted so far.
  std::uint64_t posted() const { return m_posted.load(std::memory_order_acquire); }
  // Called on the worker after each job with the number of jobs done; set before the
  // first post.
  void setOnJobDone(std::function<void(std::uint64_t)> done) { m_onJobDone = std::move(done); }

  // Runs `work` on the worker and blocks the calling thread until it is done.
  // Never call it from a job.
  template <typename F>
  auto runBlocking(F&& work) -> std::invoke_result_t<F> {
    std::packaged_task<std::invoke_result_t<F>()> task(std::forward<F>(work));
    auto done = task.get_future();
    // Set once the task is done; shared, since the job sets it after the caller may
    // have returned with the result.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    post([&task, finished] {
      task();
      finished->store(true, std::memory_order_release);
    });
    // The caller is blocked anyway: it stays awake for a result that comes within a
    // few frames, which is back sooner than a sleeping thread would wake.
    spinUntil(std::chrono::steady_clock::now() + kBlockedSpin,
              [&] { return finished->load(std::memory_order_acquire); });
    return done.get();
  }

 private:
  // How long a thread that just finished waits awake for more before it sleeps:
  // operations come in bursts, and waking a sleeping thread costs far more than a
  // short query.
  static constexpr std::chrono::microseconds kSpin{200};
  static constexpr std::chrono::milliseconds kBlockedSpin{50};

  void loop();

  std::atomic<std::uint64_t> m_posted{0};
  std::function<void(std::uint64_t)> m_onJobDone;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_stopping = false;
  std::thread m_thread;
};

// What resumptions are posted to on the calling thread: one object per thread, made on
// first use and deleted when a thread of Qt's ends (the main thread's lasts).
inline QObject* resumer() {
  thread_local QObject* receiver = [] {
    auto* made = new QObject;
    if (QThread* thread = QThread::currentThread())
      QObject::connect(thread, &QThread::finished, made, &QObject::deleteLater, Qt::DirectConnection);
    return made;
  }();
  return receiver;
}

// Awaiting it runs `work` on a thread that `post` hands it to (the worker, or one of
// the readers); the awaiting coroutine suspends and is resumed from the event loop
// of the thread that awaited, with the result or the exception of `work`.
template <typename T>
class WorkerCall {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  WorkerCall(SqlWorker& worker, std::function<T()> work)
      : WorkerCall([&worker](std::function<void()> job) { worker.post(std::move(job)); }, std::move(work)) {}
  WorkerCall(Poster post, std::function<T()> work) : m_post(std::move(post)), m_work(std::move(work)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    auto state = m_state;
    state->awaiting = awaiting;
    QObject* receiver = resumer();
    m_post([state, receiver, work = std::move(m_work)] {
      try {
        if constexpr (std::is_void_v<T>) {
          work();
        } else {
          state->value.emplace(work());
        }
      } catch (...) {
        state->error = std::current_exception();
      }
      QMetaObject::invokeMethod(receiver, [state] { state->awaiting.resume(); }, Qt::QueuedConnection);
    });
  }

  T await_resume() {
    if (m_state->error) std::rethrow_exception(m_state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*m_state->value);
  }

 private:
  struct State {
    std::coroutine_handle<> awaiting;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
  };
  Poster m_post;
  std::function<T()> m_work;
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace store::embedded
