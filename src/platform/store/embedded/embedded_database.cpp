#include "platform/store/embedded/embedded_database.h"

#include <sodium.h>

#include <QFile>
#include <QFileInfo>

namespace store::embedded {

namespace {

void schemaV1(platform::sqlite::Database& db) {
  db.exec(R"sql(
    CREATE TABLE collections (
      id INTEGER PRIMARY KEY,
      path TEXT NOT NULL UNIQUE
    );
    CREATE TABLE documents (
      id INTEGER PRIMARY KEY,
      coll INTEGER NOT NULL REFERENCES collections(id),
      name TEXT NOT NULL,
      data BLOB NOT NULL,
      version INTEGER NOT NULL,
      created_us INTEGER NOT NULL,
      updated_us INTEGER NOT NULL,
      UNIQUE (coll, name)
    );
    -- One row per top-level field of every document, so that equality filters and
    -- orderings find their documents without reading the whole collection. Kinds
    -- that are not indexed by value carry rank + 100 and the value 0.
    CREATE TABLE field_index (
      coll INTEGER NOT NULL,
      name TEXT NOT NULL,
      rank INTEGER NOT NULL,
      value NOT NULL,
      doc INTEGER NOT NULL,
      PRIMARY KEY (coll, name, rank, value, doc)
    ) WITHOUT ROWID;
    CREATE TABLE meta (
      key TEXT PRIMARY KEY,
      value NOT NULL
    ) WITHOUT ROWID;
    INSERT INTO meta (key, value) VALUES ('change_seq', 0);

    CREATE TABLE auth_accounts (
      uid TEXT PRIMARY KEY,
      email TEXT NOT NULL UNIQUE,
      password_hash TEXT NOT NULL,
      disabled INTEGER NOT NULL DEFAULT 0,
      token_generation INTEGER NOT NULL DEFAULT 0,
      created_us INTEGER NOT NULL
    );
    CREATE TABLE auth_sessions (
      secret_hash BLOB PRIMARY KEY,
      uid TEXT NOT NULL REFERENCES auth_accounts(uid) ON DELETE CASCADE,
      generation INTEGER NOT NULL,
      created_us INTEGER NOT NULL
    );
    CREATE INDEX auth_sessions_by_uid ON auth_sessions(uid);
    CREATE TABLE auth_failures (
      email TEXT PRIMARY KEY,
      failures INTEGER NOT NULL,
      window_start_us INTEGER NOT NULL
    ) WITHOUT ROWID;
  )sql");
  // The key that signs identity tokens: made once per database, never built in.
  unsigned char key[32];
  randombytes_buf(key, sizeof key);
  db.prepare("INSERT INTO meta (key, value) VALUES ('token_key', ?)")
      .bindBlob(1, QByteArray(reinterpret_cast<const char*>(key), sizeof key))
      .run();
  sodium_memzero(key, sizeof key);
}

// A collection read in storage order: rows by identifier within one collection, so
// that reading a collection walks the table forwards instead of jumping about it.
void schemaV2(platform::sqlite::Database& db) { db.exec("CREATE INDEX documents_by_coll ON documents(coll)"); }

const std::vector<platform::sqlite::Database::Migration>& migrations() {
  static const std::vector<platform::sqlite::Database::Migration> all{schemaV1, schemaV2};
  return all;
}

const QString kSchemaName = QStringLiteral("Velmaron");

void removeWithCompanions(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// A new database is built beside its place and moved there whole, so that the file
// under the database's name always holds a database: an empty or half-made one left
// by a crash would otherwise be refused at the next start.
void createDatabase(const QString& path) {
  const QString building = path + QStringLiteral(".new");
  // What a crash during an earlier creation left.
  removeWithCompanions(building);
  {
    platform::sqlite::Database db(building);
    db.migrate(kSchemaName, migrations());
    // Back to a single file, the log folded in, before the move.
    db.exec("PRAGMA journal_mode=DELETE");
  }
  if (!QFile::rename(building, path)) {
    removeWithCompanions(building);
    throw platform::sqlite::SqliteError(
        SQLITE_CANTOPEN, QStringLiteral("La base de données %1 ne peut pas être créée.").arg(path).toStdString());
  }
}

}  // namespace

std::shared_ptr<EmbeddedDatabase> EmbeddedDatabase::open(const QString& path) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  if (!QFileInfo::exists(path)) createDatabase(path);
  // A file that is there but holds no database (emptied, overwritten) is refused and
  // left as it is: it may still be recovered, and it is not a new club.
  auto db = std::make_unique<platform::sqlite::Database>(path, 10000, platform::sqlite::Database::Open::existingDatabase);
  db->migrate(kSchemaName, migrations());
  return std::shared_ptr<EmbeddedDatabase>(new EmbeddedDatabase(std::move(db)));
}

}  // namespace store::embedded
