/*
 * Keeps string preferences as rows of one SQLite key-value table, with a process-wide instance
 * opened on first use. Every database call runs inside guarded(), which turns standard exceptions
 * into the store's io-error CloudException. The file is chosen in order: the open instance's file,
 * then the default set by setDefaultFile, then preferences.sqlite in the app's local data folder.
 * setString and remove do their work synchronously, with no suspension point.
 */
#include "platform/prefs/preferences_store.h"

#include <QDir>
#include <QStandardPaths>
#include <exception>

#include "platform/core/errors.h"
#include "platform/sqlite/sqlite_db.h"

namespace prefs {

namespace {

QString& defaultFile() {
  static QString file;
  return file;
}

std::shared_ptr<PreferencesStore>& instance() {
  static std::shared_ptr<PreferencesStore> store;
  return store;
}

platform::CloudException ioError(const std::exception& e) {
  return platform::CloudException(QStringLiteral("preferences"), QStringLiteral("io-error"),
                                  QString::fromUtf8(e.what()));
}

// Turns SQLite failures into the store's one error kind.
template <typename F>
auto guarded(F&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const platform::AppException&) {
    // App exceptions, a CloudException among them, pass unchanged; only other standard exceptions
    // are wrapped.
    throw;
  } catch (const std::exception& e) {
    throw ioError(e);
  }
}

void schemaV1(platform::sqlite::Database& db) {
  // The primary key allows each key at most once, and WITHOUT ROWID stores rows by that key.
  db.exec("CREATE TABLE entries (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID");
}

}  // namespace

void PreferencesStore::setDefaultFile(const QString& path) { defaultFile() = path; }

QString PreferencesStore::instanceFile() {
  if (instance()) return instance()->file();
  // An empty default counts as unset and falls through to the data folder.
  if (!defaultFile().isEmpty()) return defaultFile();
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("preferences.sqlite"));
}

QCoro::Task<std::shared_ptr<PreferencesStore>> PreferencesStore::getInstance() {
  // If opening fails, the exception leaves here and the instance stays empty, so the next call
  // tries again.
  if (!instance()) instance() = std::make_shared<PreferencesStore>(instanceFile());
  co_return std::shared_ptr<PreferencesStore>(instance());
}

void PreferencesStore::resetInstance() { instance().reset(); }

PreferencesStore::PreferencesStore(const QString& file) : m_file(file) {
  guarded([&] {
    m_db = std::make_unique<platform::sqlite::Database>(file);
    m_db->migrate(QStringLiteral("preferences"), {schemaV1});
  });
}

PreferencesStore::~PreferencesStore() = default;

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  return guarded([&]() -> std::optional<QString> {
    auto statement = m_db->prepare("SELECT value FROM entries WHERE key = ?1");
    statement.bind(1, key);
    // No row means the key is absent.
    if (!statement.step()) return std::nullopt;
    QString value = statement.columnText(0);
    statement.run();  // leaves the statement done so that it holds no read lock
    return value;
  });
}

QCoro::Task<void> PreferencesStore::setString(QString key, QString value) {
  guarded([&] {
    // The upsert overwrites the value of an existing key instead of failing on the primary key.
    m_db->prepare("INSERT INTO entries (key, value) VALUES (?1, ?2) "
                  "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
  });
  co_return;
}

QCoro::Task<void> PreferencesStore::remove(QString key) {
  // Removing an absent key deletes nothing and raises no error.
  guarded([&] { m_db->prepare("DELETE FROM entries WHERE key = ?1").bind(1, key).run(); });
  co_return;
}

}  // namespace prefs
