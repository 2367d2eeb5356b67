#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sqlite/sqlite_db.h"

namespace platform::sqlite {

// Copies the pages a writer commits to the write-ahead log back into the database
// file on a thread and connection of its own, instead of inside the commit that
// fills the log past `pages`: a commit then costs its own pages only. The copy is
// SQLite's passive checkpoint, which never waits for readers or writers and is
// taken up again after the next commit past the threshold when it could not
// finish.
class BackgroundCheckpoints {
 public:
  // Takes over `writer`'s automatic checkpoints. Nothing may commit on `writer`
  // while this object is destroyed; `writer` then checkpoints by itself again.
  explicit BackgroundCheckpoints(Database& writer, int pages = 1000);
  ~BackgroundCheckpoints();
  BackgroundCheckpoints(const BackgroundCheckpoints&) = delete;
  BackgroundCheckpoints& operator=(const BackgroundCheckpoints&) = delete;

  // How many checkpoints have run to their end so far.
  std::uint64_t done() const { return m_done.load(std::memory_order_acquire); }

 private:
  static int afterCommit(void* self, sqlite3* db, const char* schema, int pagesInLog);
  void loop();

  Database& m_writer;
  const QString m_path;
  const int m_pages;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_wanted = false;
  bool m_stopping = false;
  std::atomic<std::uint64_t> m_done{0};
  std::thread m_thread;
};

}  // namespace platform::sqlite
