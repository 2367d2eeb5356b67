#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace store::embedded {

class EmbeddedEngine;
class SizeHints;

// Threads that run reads side by side, each on a connection of its own, beside the
// worker that writes. A read waits for the writes issued before it: it is posted
// with the number of writes issued so far and starts once that many are done, so a
// caller always reads what it wrote. SQLite's write-ahead log lets each connection
// read the last committed state while another writes.
class ReadPool {
 public:
  ReadPool(QString path, std::shared_ptr<SizeHints> hints, int threads);
  // Jobs still queued run first.
  ~ReadPool();
  ReadPool(const ReadPool&) = delete;
  ReadPool& operator=(const ReadPool&) = delete;

  // Runs `job` on one of the threads once `afterWrites` writes are done.
  void post(std::uint64_t afterWrites, std::function<void()> job);
  // The writer's count of finished writes; called in order.
  void writesDone(std::uint64_t count);

  // The connection of the pool thread that runs the calling job.
  static EmbeddedEngine& engine();

 private:
  struct Job {
    std::uint64_t afterWrites = 0;
    std::function<void()> run;
  };
  void loop();

  // How long a thread that just finished stays awake for the next read before it
  // sleeps: a page's reads come in bursts, and waking a sleeping thread costs more
  // than a short read.
  static constexpr std::chrono::microseconds kSpin{200};

  QString m_path;
  std::shared_ptr<SizeHints> m_hints;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  std::atomic<std::size_t> m_queued{0};  // m_jobs.size(), read without the lock
  // Threads awake for the next read: a read posted while one is waits for no other.
  std::atomic<std::size_t> m_spinning{0};
  std::uint64_t m_writesDone = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace store::embedded
