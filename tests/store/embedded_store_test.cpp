// What the embedded engine promises beyond the shared semantics: durable files,
// schema versions, and index-driven equality queries.
#include <QCoroTask>
#include <gtest/gtest.h>

#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using store::embedded::EmbeddedDatabase;
using store::embedded::EmbeddedStore;

class EmbeddedStoreTest : public testsupport::TempDirTest {
 protected:
  QString file() { return path(QStringLiteral("club.db")); }
};

TEST_F(EmbeddedStoreTest, DocumentsSurviveReopening) {
  {
    store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
    testsupport::wait(db.doc(QStringLiteral("clubs/c1")).set({{QStringLiteral("name"), QStringLiteral("Dojo")}}));
  }
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  auto snap = testsupport::wait(db.doc(QStringLiteral("clubs/c1")).get());
  ASSERT_TRUE(snap.exists());
  EXPECT_EQ(snap.get(QStringLiteral("name")), store::Value(QStringLiteral("Dojo")));
  auto found = testsupport::wait(db.collection(QStringLiteral("clubs")).whereEqualTo(QStringLiteral("name"), QStringLiteral("Dojo")).get());
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(EmbeddedStoreTest, NewerSchemaIsRefusedWithAClearError) {
  EmbeddedDatabase::open(file());
  {
    platform::sqlite::Database raw(file());
    raw.exec("PRAGMA user_version=99");
  }
  try {
    EmbeddedDatabase::open(file());
    FAIL() << "a newer schema must be refused";
  } catch (const platform::sqlite::SqliteError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

TEST_F(EmbeddedStoreTest, EqualityQueriesUseTheFieldIndex) {
  auto database = EmbeddedDatabase::open(file());
  auto& db = database->db();
  // The lookups the engine runs for a filter and for a whole collection: their
  // plans must search an index, never scan a table.
  const char* lookups[] = {
      "EXPLAIN QUERY PLAN SELECT d.name, d.data FROM field_index f0 JOIN documents d ON d.id = f0.doc "
      "WHERE f0.coll = ?1 AND f0.name = ? AND f0.rank = ? AND f0.value = ?",
      "EXPLAIN QUERY PLAN SELECT name, data FROM documents INDEXED BY documents_by_coll WHERE coll = ?1",
  };
  for (const char* sql : lookups) {
    auto plan = db.prepare(sql);
    QStringList steps;
    while (plan.step()) steps << plan.columnText(3);
    ASSERT_FALSE(steps.isEmpty());
    for (const QString& step : steps) {
      EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))) << step.toStdString();
    }
  }
}

TEST_F(EmbeddedStoreTest, DamagedDocumentIsReportedAsDataLoss) {
  auto database = EmbeddedDatabase::open(file());
  store::DocumentStore db(std::make_shared<EmbeddedStore>(database));
  testsupport::wait(db.doc(QStringLiteral("c/d")).set({{QStringLiteral("a"), 1}}));
  database->db().exec("UPDATE documents SET data = x'0501'");
  try {
    testsupport::wait(db.doc(QStringLiteral("c/d")).get());
    FAIL();
  } catch (const platform::CloudException& e) {
    EXPECT_EQ(e.code(), QStringLiteral("data-loss"));
  }
}

}  // namespace
