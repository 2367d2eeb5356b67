#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace platform::sqlite {
class Database;
}

namespace prefs {

// Local key-value texts of this machine and user account, kept in one SQLite file.
// Several stores may open the same file; each read sees the last committed write.
//
// Errors: every failure to open, read or write the file is thrown as
// platform::CloudException with the service "preferences" and the code "io-error"
// (text "[preferences/io-error] <details>").
class PreferencesStore {
 public:
  // The file that getInstance() opens; main sets it from the data folder, tests to a temp file.
  static void setDefaultFile(const QString& path);
  // The file of the store that getInstance() gives, without opening it.
  static QString instanceFile();
  // The process-wide store on the default file, opened on first use.
  static QCoro::Task<std::shared_ptr<PreferencesStore>> getInstance();
  static void resetInstance();  // tests: forget the open instance

  explicit PreferencesStore(const QString& file);
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  std::optional<QString> getString(const QString& key) const;  // none when absent
  QCoro::Task<void> setString(QString key, QString value);
  QCoro::Task<void> remove(QString key);

  const QString& file() const { return m_file; }

 private:
  QString m_file;
  std::unique_ptr<platform::sqlite::Database> m_db;
};

}  // namespace prefs
