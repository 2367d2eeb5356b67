#pragma once

#include <QString>
#include <memory>

#include "platform/sqlite/sqlite_db.h"

namespace store::embedded {

// The one SQLite file of the embedded back end: documents, their field index, and
// the local accounts. Opening brings its schema up to date.
class EmbeddedDatabase {
 public:
  static std::shared_ptr<EmbeddedDatabase> open(const QString& path);

  platform::sqlite::Database& db() { return *m_db; }

 private:
  explicit EmbeddedDatabase(std::unique_ptr<platform::sqlite::Database> db) : m_db(std::move(db)) {}
  std::unique_ptr<platform::sqlite::Database> m_db;
};

}  // namespace store::embedded
