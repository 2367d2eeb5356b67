#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace platform::sqlite {

// An SQLite failure; `code` is SQLite's primary result code.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
  int code() const { return m_code; }
  bool isBusy() const { return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED; }

 private:
  int m_code;
};

class Database;

// A prepared statement, reset and unbound each time it is taken from the cache.
class Statement {
 public:
  Statement(Database& db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
  // Resetting on release ends the statement's read, so that an unfinished query
  // never keeps an old snapshot of the database open.
  ~Statement() {
    if (m_stmt) sqlite3_reset(m_stmt);
  }
  Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  template <std::integral T>
  Statement& bind(int index, T v) {
    return bindInt64(index, static_cast<std::int64_t>(v));
  }
  Statement& bindInt64(int index, std::int64_t v);
  Statement& bind(int index, double v);
  Statement& bind(int index, const QString& v);
  Statement& bindText(int index, const QByteArray& utf8);
  Statement& bindBlob(int index, const QByteArray& v);
  Statement& bindNull(int index);

  // Steps once; true while a row is available.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  // Starts the statement over with the bindings it has, so that a changed one can
  // move a cursor without binding the others again.
  Statement& rewind() {
    sqlite3_reset(m_stmt);
    return *this;
  }

  int columnCount() const { return sqlite3_column_count(m_stmt); }
  int columnType(int i) const { return sqlite3_column_type(m_stmt, i); }
  std::int64_t columnInt(int i) const { return sqlite3_column_int64(m_stmt, i); }
  double columnDouble(int i) const { return sqlite3_column_double(m_stmt, i); }
  QString columnText(int i) const;
  QByteArray columnBlob(int i) const;
  // The column's bytes in place, valid until the next step or reset.
  std::string_view columnView(int i) const {
    const void* data = sqlite3_column_blob(m_stmt, i);
    const int size = sqlite3_column_bytes(m_stmt, i);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view();
  }
  bool columnIsNull(int i) const { return columnType(i) == SQLITE_NULL; }

 private:
  Database& m_db;
  sqlite3_stmt* m_stmt;
};

// One SQLite connection in WAL mode with a cache of prepared statements. Every
// statement takes its values through bindings.
class Database {
 public:
  using Migration = std::function<void(Database&)>;

  enum class Open {
    // Opens the file, made empty when it does not exist.
    orCreate,
    // Opens a file that already holds a database with a schema of its program (a
    // schema version): a file that is empty, is not an SQLite database or has never
    // been given a schema is refused (SQLITE_NOTADB) and left as it is.
    existingDatabase,
  };

  // Opens the file; a busy database is waited for up to `busyTimeoutMs`.
  explicit Database(const QString& path, int busyTimeoutMs = 10000, Open open = Open::orCreate);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Brings the schema to the number of `migrations` through PRAGMA user_version,
  // each migration in its own transaction; a file whose version is newer than this
  // program knows is refused.
  void migrate(const QString& schemaName, const std::vector<Migration>& migrations);
  int userVersion();

  void exec(const char* sql);
  // A cached prepared statement, reset. `sql` may be built at run time; its text is
  // the cache key.
  Statement prepare(std::string_view sql);

  // Runs `work` inside BEGIN IMMEDIATE ... COMMIT; rolls back when it throws.
  void writeTransaction(const std::function<void()>& work);
  // Runs `work` inside a deferred read transaction (one consistent snapshot).
  void readTransaction(const std::function<void()>& work);
  bool inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

  std::int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
  int changes() const { return sqlite3_changes(m_db); }
  const QString& path() const { return m_path; }
  sqlite3* handle() const { return m_db; }

  [[noreturn]] void fail(int code) const;

 private:
  void closeQuietly();

  sqlite3* m_db = nullptr;
  QString m_path;
  std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

}  // namespace platform::sqlite
