// What the embedded engine promises beyond the shared semantics: durable files,
// schema versions, index-driven equality queries, and SQL off the caller's thread.
#include <QCoroTask>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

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

QCoro::Task<QThread*> threadAfterRead(store::DocumentStore db) {
  co_await db.doc(QStringLiteral("c/d")).get();
  co_return QThread::currentThread();
}

// The SQL runs on the store's own thread: callers suspend, resume on their own
// thread, and see their operations applied in the order they issued them, even
// when nothing but the operations in flight holds the store any more.
TEST_F(EmbeddedStoreTest, OperationsRunOffTheCallersThreadInOrderAndOutliveTheirStore) {
  auto engine = std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file()));
  std::vector<QCoro::Task<void>> writes;
  std::optional<QCoro::Task<store::DocumentSnapshot>> read;
  {
    store::DocumentStore db(engine);
    for (int i = 0; i < 20; ++i) writes.push_back(db.doc(QStringLiteral("c/d")).set({{QStringLiteral("n"), i}}));
    read.emplace(db.doc(QStringLiteral("c/d")).get());
    EXPECT_FALSE(read->isReady()) << "the caller does not wait on SQLite";
    EXPECT_EQ(testsupport::wait(threadAfterRead(db)), QThread::currentThread());
  }
  engine.reset();
  EXPECT_EQ(testsupport::wait(std::move(*read)).get(QStringLiteral("n")), store::Value(19));
  for (auto& w : writes) testsupport::wait(std::move(w));
  store::DocumentStore reopened(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  EXPECT_EQ(testsupport::wait(reopened.doc(QStringLiteral("c/d")).get()).get(QStringLiteral("n")), store::Value(19));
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
