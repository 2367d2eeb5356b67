#include "platform/store/embedded/read_pool.h"

#include <exception>

#include "platform/core/lasting_heap.h"
#include "platform/store/embedded/embedded_engine.h"
#include "platform/store/embedded/spin_wait.h"

namespace store::embedded {

namespace {
thread_local EmbeddedEngine* t_engine = nullptr;
thread_local std::exception_ptr t_openError;
}  // namespace

ReadPool::ReadPool(QString path, std::shared_ptr<SizeHints> hints, int threads)
    : m_path(std::move(path)), m_hints(std::move(hints)) {
  for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { loop(); });
}

ReadPool::~ReadPool() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void ReadPool::post(std::uint64_t afterWrites, std::function<void()> job) {
  std::size_t queued = 0;
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(Job{afterWrites, std::move(job)});
    queued = m_jobs.size();
    m_queued.store(queued, std::memory_order_release);
  }
  // A thread that is awake takes the job without being woken; a sleeping one is woken
  // only for the jobs the awake ones leave (waking one costs the caller a system call,
  // and it would spin for nothing once the job is taken). A thread that stops spinning
  // looks at the jobs under the lock before it sleeps, so no job is left waiting.
  if (queued > m_spinning.load()) m_wake.notify_one();
}

void ReadPool::writesDone(std::uint64_t count) {
  bool released = false;
  {
    std::lock_guard lock(m_mutex);
    released = !m_jobs.empty() && m_jobs.front().afterWrites > m_writesDone && m_jobs.front().afterWrites <= count;
    m_writesDone = count;
  }
  // Only a read that was waiting for these writes wakes a thread.
  if (released) m_wake.notify_all();
}

EmbeddedEngine& ReadPool::engine() {
  if (!t_engine) std::rethrow_exception(t_openError);
  return *t_engine;
}

void ReadPool::loop() {
  // A read's documents are made on whichever reader runs it, from one heap for all.
  platform::useLastingHeap();
  // Opened on first use: a store that only writes never opens them.
  std::unique_ptr<EmbeddedEngine> engine;
  for (;;) {
    Job job;
    // Awake for a moment after each read, so that the next of a burst starts at once.
    m_spinning.fetch_add(1);
    spinUntil(std::chrono::steady_clock::now() + kSpin, [this] { return m_queued.load(std::memory_order_acquire) != 0; });
    m_spinning.fetch_sub(1);
    {
      std::unique_lock lock(m_mutex);
      // The oldest job whose writes are done; jobs come in order, so when the oldest
      // waits the others wait too.
      m_wake.wait(lock, [this] { return m_jobs.empty() ? m_stopping : m_jobs.front().afterWrites <= m_writesDone; });
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      m_queued.store(m_jobs.size(), std::memory_order_release);
    }
    if (!engine) {
      // A connection that cannot open fails the job that needed it, and the next tries again.
      try {
        engine = std::make_unique<EmbeddedEngine>(m_path, m_hints);
        t_openError = nullptr;
      } catch (...) {
        t_openError = std::current_exception();
      }
    }
    t_engine = engine.get();
    job.run();
    t_engine = nullptr;
  }
}

}  // namespace store::embedded
