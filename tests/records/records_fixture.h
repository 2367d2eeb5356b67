#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/cloud_fixture.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace recordstest {

// A real back end with hooks in front of it: a hook may throw to make a request
// fail, hide a document, or let other work run in the middle of a transaction.
class ScriptedBackend : public store::StoreBackend {
 public:
  explicit ScriptedBackend(std::shared_ptr<store::StoreBackend> inner) : m_inner(std::move(inner)) {}

  // Called with every commit's writes before they reach the store.
  std::function<void(const std::vector<store::Write>&)> onCommit;
  // Called with every document read; a snapshot it returns replaces the stored one.
  std::function<std::optional<store::DocumentSnapshot>(const QString& path)> onGet;
  // Suspends after each read inside a transaction, so that two transactions interleave.
  bool yieldInTransactions = false;
  int queries = 0;

  QCoro::Task<store::DocumentSnapshot> getDocument(QString path) override {
    if (onGet) {
      if (std::optional<store::DocumentSnapshot> replaced = onGet(path)) co_return std::move(*replaced);
    }
    co_return co_await m_inner->getDocument(path);
  }
  QCoro::Task<std::vector<store::DocumentSnapshot>> runQuery(store::QuerySpec query) override {
    ++queries;
    co_return co_await m_inner->runQuery(std::move(query));
  }
  QCoro::Task<void> commit(std::vector<store::Write> writes) override {
    if (onCommit) onCommit(writes);
    co_await m_inner->commit(std::move(writes));
  }
  QCoro::Task<std::unique_ptr<store::TransactionContext>> beginTransaction() override {
    co_return co_await m_inner->beginTransaction();
  }
  QCoro::Task<store::DocumentSnapshot> transactionGet(store::TransactionContext& tx, QString path) override {
    store::DocumentSnapshot snapshot = co_await m_inner->transactionGet(tx, path);
    if (yieldInTransactions) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return snapshot;
  }
  QCoro::Task<void> commitTransaction(store::TransactionContext& tx, std::vector<store::Write> writes) override {
    if (onCommit) onCommit(writes);
    co_await m_inner->commitTransaction(tx, std::move(writes));
  }
  QCoro::Task<void> rollback(store::TransactionContext& tx) override { co_await m_inner->rollback(tx); }

 private:
  std::shared_ptr<store::StoreBackend> m_inner;
};

// Helpers over a document store client.
class StoreAccess {
 protected:
  virtual store::DocumentStore& db() = 0;
  virtual ~StoreAccess() = default;

  store::CollectionReference clubCollection(const QString& name, const QString& clubId = QStringLiteral("C1")) {
    return db().collection(QStringLiteral("clubs")).doc(clubId).collection(name);
  }
  // Writes a document directly, as another machine or an older version would have.
  void put(const store::DocumentReference& ref, store::Map data) { testsupport::wait(ref.set(std::move(data))); }
  store::DocumentSnapshot read(const store::DocumentReference& ref) { return testsupport::wait(ref.get()); }
  std::vector<store::DocumentSnapshot> all(const store::Query& query) { return testsupport::wait(query.get()); }
};

// A real embedded store on a database file of its own, removed after the test.
class StoreTest : public testsupport::TempDirTest, protected StoreAccess {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    auto engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(path(QStringLiteral("club.sqlite"))));
    m_backend = std::make_shared<ScriptedBackend>(engine);
    m_store.emplace(m_backend);
  }

  store::DocumentStore& db() override { return *m_store; }
  ScriptedBackend& backend() { return *m_backend; }

 private:
  std::shared_ptr<ScriptedBackend> m_backend;
  std::optional<store::DocumentStore> m_store;
};

// The default cloud app on the embedded back end, with its store behind hooks.
class AccountsTest : public testsupport::CloudTest, protected StoreAccess {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    // The app owns its back end and outlives the test's client.
    std::shared_ptr<store::StoreBackend> inner(&cloud::CloudApp::instance().firestore().backend(),
                                               [](store::StoreBackend*) {});
    m_backend = std::make_shared<ScriptedBackend>(inner);
    m_store.emplace(m_backend);
  }
  void TearDown() override {
    m_store.reset();
    m_backend.reset();
    CloudTest::TearDown();
  }

  store::DocumentStore& db() override { return *m_store; }
  ScriptedBackend& backend() { return *m_backend; }

 private:
  std::shared_ptr<ScriptedBackend> m_backend;
  std::optional<store::DocumentStore> m_store;
};

}  // namespace recordstest
