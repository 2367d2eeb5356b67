/*
 * Takes over a writer connection's commit-time checkpoints. afterCommit runs as the writer's WAL
 * hook on the committing thread and only raises `m_wanted` under `m_mutex`. loop, on the object's
 * own thread and connection, waits for that flag and runs a passive checkpoint. It counts each
 * attempt in `m_done`. The destructor gives the writer back its automatic threshold before
 * stopping and joining the thread.
 */
#include "platform/sqlite/background_checkpoints.h"

#include <QtGlobal>
#include <memory>

namespace platform::sqlite {

// `m_thread` is declared last, so it starts only after every member `loop()` reads is initialised.
BackgroundCheckpoints::BackgroundCheckpoints(Database& writer, int pages)
    : m_writer(writer), m_path(writer.path()), m_pages(pages), m_thread([this] { loop(); }) {
  // Replaces the automatic checkpoint, which is itself a commit hook.
  sqlite3_wal_hook(m_writer.handle(), &BackgroundCheckpoints::afterCommit, this);
}

BackgroundCheckpoints::~BackgroundCheckpoints() {
  sqlite3_wal_autocheckpoint(m_writer.handle(), m_pages);
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

int BackgroundCheckpoints::afterCommit(void* self, sqlite3*, const char*, int pagesInLog) {
  auto* checkpoints = static_cast<BackgroundCheckpoints*>(self);
  // With `m_pages` = 1000, a commit leaving 1200 pages in the log asks for a checkpoint; one
  // leaving 999 does not.
  if (pagesInLog >= checkpoints->m_pages) {
    {
      std::lock_guard lock(checkpoints->m_mutex);
      checkpoints->m_wanted = true;
    }
    checkpoints->m_wake.notify_one();
  }
  return SQLITE_OK;
}

void BackgroundCheckpoints::loop() {
  std::unique_ptr<Database> db;
  for (;;) {
    {
      std::unique_lock lock(m_mutex);
      // `m_wanted` is a flag, not a count, so several commits before the thread wakes lead to one
      // checkpoint.
      m_wake.wait(lock, [this] { return m_stopping || m_wanted; });
      if (m_stopping) return;
      m_wanted = false;
    }
    try {
      // Opened on the first request and kept; when opening throws, `db` stays null and the next
      // request tries again.
      if (!db) db = std::make_unique<Database>(m_path);
      const int rc = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      // Busy: another connection is checkpointing; the next commit asks again.
      if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        qWarning("Checkpoint of %s failed: %s", qPrintable(m_path), sqlite3_errmsg(db->handle()));
    } catch (const std::exception& e) {
      qWarning("Checkpoint of %s failed: %s", qPrintable(m_path), e.what());
    }
    // Counted after every attempt, busy or failed ones included.
    m_done.fetch_add(1, std::memory_order_release);
  }
}

}  // namespace platform::sqlite
