/*
 * Wraps one SQLite connection (Database) and the statements it hands out (Statement). Database
 * caches prepared statements by their SQL text and owns them until it closes. Every bind or step
 * error becomes a SqliteError through `Database::fail`. Opening either creates the file
 * owner-only, or first proves it is an existing SQLite file with a nonzero `user_version`. It then
 * sets WAL, FULL sync and foreign keys. migrate applies one migration per write transaction,
 * raising `user_version` each time.
 */
#include "platform/sqlite/sqlite_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::sqlite {

Statement& Statement::bindInt64(int index, std::int64_t v) {
  if (int rc = sqlite3_bind_int64(m_stmt, index, v); rc != SQLITE_OK) m_db.fail(rc);
  return *this;
}

Statement& Statement::bind(int index, double v) {
  if (int rc = sqlite3_bind_double(m_stmt, index, v); rc != SQLITE_OK) m_db.fail(rc);
  return *this;
}

Statement& Statement::bind(int index, const QString& v) { return bindText(index, v.toUtf8()); }

Statement& Statement::bindText(int index, const QByteArray& utf8) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary UTF-8 array made by
  // `bind(QString)` may die right after this call.
  if (int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
      rc != SQLITE_OK)
    m_db.fail(rc);
  return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& v) {
  // A zero-length blob must still be a blob, not a null.
  static const char empty = 0;
  // `sqlite3_bind_blob` binds NULL for a null pointer, so an empty array points at a static byte
  // with length 0 instead.
  const char* data = v.isEmpty() ? &empty : v.constData();
  if (int rc = sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(v.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
    m_db.fail(rc);
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK) m_db.fail(rc);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Reset leaves the cached statement ready for its next user; `fail` throws, so this function
  // never returns past it.
  sqlite3_reset(m_stmt);
  m_db.fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

QString Statement::columnText(int i) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
  // `sqlite3_column_bytes` is called after `sqlite3_column_text`, so it gives the UTF-8 length; a
  // NULL column gives a null pointer and 0 bytes, hence an empty string.
  return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
}

QByteArray Statement::columnBlob(int i) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
  return QByteArray(data, sqlite3_column_bytes(m_stmt, i));
}

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A database holds the club's data or the user's settings: its files are the
// user's alone, whatever the umask, and files left readable by an older run are
// tightened. SQLite's companions (-wal, -shm, -journal) are included.
void tightenFiles(const QString& path) {
  // The empty suffix stands for the database file itself.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const QString file = path + QLatin1String(suffix);
    if (QFileInfo::exists(file)) QFile::setPermissions(file, kOwnerFile);
  }
}

void preparePrivateFile(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir(folder).exists()) {
    // Only a folder created here is made owner-only; an existing folder keeps its permissions.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  if (!QFileInfo::exists(path)) {
    // Created owner-only from the start; SQLite gives its companions the same mode.
    QFile file(path);
    // NewOnly does not truncate a file that appeared in the meantime.
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile);
  }
  tightenFiles(path);
}

// Refuses, before SQLite writes anything to it, a file that holds no database: an
// empty file would silently become a new one.
void requireDatabaseFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw SqliteError(SQLITE_CANTOPEN,
                      QStringLiteral("Le fichier ne peut pas être lu : %1.").arg(file.errorString()).toStdString());
  }
  // Checked before the header, so an empty file gets its own message.
  if (file.size() == 0) {
    throw SqliteError(SQLITE_NOTADB,
                      QStringLiteral("Le fichier est vide : il ne contient aucune base de données.").toStdString());
  }
  // Every SQLite database begins with these 16 bytes.
  static const QByteArray header("SQLite format 3", 16);
  // A file shorter than 16 bytes reads fewer bytes and so also differs.
  if (file.read(header.size()) != header) {
    throw SqliteError(SQLITE_NOTADB,
                      QStringLiteral("Le fichier ne contient pas de base de données : son contenu n’est pas celui "
                                     "d’une base SQLite.")
                          .toStdString());
  }
}

}  // namespace

Database::Database(const QString& path, int busyTimeoutMs, Open open) : m_path(path) {
  if (open == Open::orCreate) {
    preparePrivateFile(path);
  } else {
    requireDatabaseFile(path);
  }
  // CREATE only with `orCreate`: with `existingDatabase` a file that vanished since the check
  // makes the open fail.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (open == Open::orCreate ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // On failure SQLite may still return a handle; its message is read before it is closed.
    const std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open database";
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    throw SqliteError(rc, "Cannot open " + path.toStdString() + ": " + message);
  }
  // Callers compare primary result codes only.
  sqlite3_extended_result_codes(m_db, 0);
  sqlite3_busy_timeout(m_db, busyTimeoutMs);
  try {
    // Read before the journal mode below can write to the file.
    if (open == Open::existingDatabase && userVersion() == 0) {
      // `user_version` 0 is a valid SQLite file this program has never migrated, such as a fresh
      // empty database.
      throw SqliteError(SQLITE_NOTADB, QStringLiteral("Le fichier est une base SQLite vide : il ne contient aucune "
                                                      "base de données de ce programme.")
                                           .toStdString());
    }
    exec("PRAGMA journal_mode=WAL");
    // FULL: a commit that returned survives a power cut, not only a crash.
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    closeQuietly();
    throw;
  }
  // Run again because WAL mode has now created the -wal and -shm files.
  tightenFiles(path);
}

Database::~Database() { closeQuietly(); }

void Database::closeQuietly() {
  // `sqlite3_close` leaves the connection open while unfinalized statements remain, so every
  // cached one is finalized first.
  for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
  m_cache.clear();
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

void Database::fail(int code) const {
  throw SqliteError(code, std::string(sqlite3_errmsg(m_db)) + " (" + m_path.toStdString() + ")");
}

void Database::exec(const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // `sqlite3_free` of a null pointer does nothing.
    std::string message = error ? error : "SQLite error";
    sqlite3_free(error);
    throw SqliteError(rc, message);
  }
}

Statement Database::prepare(std::string_view sql) {
  // The key is the exact text, so the same query with other spacing gets a second cache entry.
  std::string key(sql);
  auto it = m_cache.find(key);
  if (it == m_cache.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (int rc = sqlite3_prepare_v3(m_db, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr);
        rc != SQLITE_OK)
      fail(rc);
    it = m_cache.emplace(std::move(key), stmt).first;
  }
  // All Statements made from the same SQL share this one handle; each `prepare` restarts it and
  // clears earlier bindings.
  sqlite3_reset(it->second);
  sqlite3_clear_bindings(it->second);
  return Statement(*this, it->second);
}

int Database::userVersion() {
  Statement s = prepare("PRAGMA user_version");
  s.step();
  return static_cast<int>(s.columnInt(0));
}

void Database::migrate(const QString& schemaName, const std::vector<Migration>& migrations) {
  const int known = static_cast<int>(migrations.size());
  int version = userVersion();
  // Example: `user_version` 5 with 3 migrations throws and changes nothing.
  if (version > known) {
    throw SqliteError(SQLITE_ERROR, QStringLiteral("The %1 database %2 has schema version %3, newer than this "
                                                   "program's %4: install a newer version of the program.")
                                        .arg(schemaName, m_path)
                                        .arg(version)
                                        .arg(known)
                                        .toStdString());
  }
  // Example: version 1 of 3 runs `migrations[1]`, then `migrations[2]`, each in its own
  // transaction, ending at 3.
  while (version < known) {
    writeTransaction([&] {
      // Another process may have migrated between our read and our lock.
      version = userVersion();
      if (version >= known) return;
      migrations[static_cast<std::size_t>(version)](*this);
      const std::string pragma = "PRAGMA user_version=" + std::to_string(version + 1);
      exec(pragma.c_str());
      ++version;
    });
  }
}

void Database::writeTransaction(const std::function<void()>& work) {
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here, under the
  // busy timeout, before `work` runs.
  exec("BEGIN IMMEDIATE");
  try {
    work();
    exec("COMMIT");
  } catch (...) {
    // SQLite may already have ended the transaction after some errors; ROLLBACK is sent only while
    // one is still open.
    if (inTransaction()) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Database::readTransaction(const std::function<void()>& work) {
  // Inside an open transaction `work` just joins it; the outer transaction commits.
  if (inTransaction()) {
    work();
    return;
  }
  // A deferred BEGIN: every read in `work` sees one snapshot, taken at its first read.
  exec("BEGIN");
  try {
    work();
    exec("COMMIT");
  } catch (...) {
    if (inTransaction()) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace platform::sqlite
