/*
 * Runs posted jobs one at a time on its own thread, in posting order. After each job it spins
 * briefly, then sleeps, and reports the count of finished jobs so that reads waiting on those
 * writes can start.
 */
#include "platform/store/embedded/sql_worker.h"

namespace store::embedded {

SqlWorker::SqlWorker() : m_thread([this] { loop(); }) {}

SqlWorker::~SqlWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void SqlWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Counted under the lock, so the loop's lock-free spin sees a new job only once it is queued.
    m_posted.fetch_add(1, std::memory_order_release);
  }
  m_wake.notify_one();
}

void SqlWorker::loop() {
  std::uint64_t seen = 0;
  for (;;) {
    // Awake for a moment after each job, so that the next of a burst starts at once.
    spinUntil(std::chrono::steady_clock::now() + kSpin,
              [&] { return m_posted.load(std::memory_order_acquire) != seen; });
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      // The queue is empty here only when stopping, so queued jobs still run before the thread
      // ends.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      ++seen;
    }
    job();
    if (m_onJobDone) m_onJobDone(seen);
  }
}

}  // namespace store::embedded
