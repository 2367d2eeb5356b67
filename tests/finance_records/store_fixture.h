#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace store {

// Readable maps and values in failure messages.
inline QString describe(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return QStringLiteral("null");
    case Value::Kind::Boolean:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Integer:
      return QString::number(v.toInteger());
    case Value::Kind::Double:
      return QString::number(v.toDouble()) + QStringLiteral("(double)");
    case Value::Kind::String:
      return u'"' + v.toString() + u'"';
    case Value::Kind::Map: {
      QString text = QStringLiteral("{");
      for (std::size_t i = 0; i < v.toMap().size(); ++i) {
        if (i) text += QStringLiteral(", ");
        text += v.toMap().keyAt(i) + QStringLiteral(": ") + describe(v.toMap().valueAt(i));
      }
      return text + u'}';
    }
    default:
      return Value::kindName(v.kind());
  }
}
inline void PrintTo(const Map& m, std::ostream* os) { *os << describe(Value(m)).toStdString(); }
inline void PrintTo(const Value& v, std::ostream* os) { *os << describe(v).toStdString(); }

}  // namespace store

namespace financetest {

// Passes every call to the embedded store, and lets a test act right after a
// document read or a query, as another machine would between two requests.
class InterposingBackend : public store::StoreBackend {
 public:
  explicit InterposingBackend(std::shared_ptr<store::StoreBackend> inner) : m_inner(std::move(inner)) {}
  std::function<void()> afterGet;
  std::function<void()> afterQuery;
  // Called after every query with the path of the collection it read, whatever
  // the order in which reads issued together come back.
  std::function<void(const QString& collectionPath)> afterQueryOn;

  QCoro::Task<store::DocumentSnapshot> getDocument(QString path) override {
    store::DocumentSnapshot s = co_await m_inner->getDocument(path);
    if (afterGet) std::exchange(afterGet, {})();
    co_return s;
  }
  QCoro::Task<std::vector<store::DocumentSnapshot>> runQuery(store::QuerySpec q) override {
    const QString collectionPath = q.collectionPath;
    std::vector<store::DocumentSnapshot> docs = co_await m_inner->runQuery(std::move(q));
    if (afterQuery) std::exchange(afterQuery, {})();
    if (afterQueryOn) afterQueryOn(collectionPath);
    co_return docs;
  }
  QCoro::Task<void> commit(std::vector<store::Write> w) override { return m_inner->commit(std::move(w)); }
  QCoro::Task<std::unique_ptr<store::TransactionContext>> beginTransaction() override {
    return m_inner->beginTransaction();
  }
  QCoro::Task<store::DocumentSnapshot> transactionGet(store::TransactionContext& tx, QString path) override {
    return m_inner->transactionGet(tx, std::move(path));
  }
  QCoro::Task<void> commitTransaction(store::TransactionContext& tx, std::vector<store::Write> w) override {
    return m_inner->commitTransaction(tx, std::move(w));
  }
  QCoro::Task<void> rollback(store::TransactionContext& tx) override { return m_inner->rollback(tx); }

 private:
  std::shared_ptr<store::StoreBackend> m_inner;
};

// A real embedded store on a database file of its own, removed after the test.
class StoreTest : public testsupport::TempDirTest {
 public:
  void SetUp() override {
    TempDirTest::SetUp();
    freshStore();
  }

  // Starts again on an empty database, for tables of cases in one test.
  void freshStore() {
    m_engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(path(QStringLiteral("club-%1.sqlite").arg(++m_databases))));
    m_store.emplace(m_engine);
  }

  store::DocumentStore& db() { return *m_store; }
  std::shared_ptr<store::embedded::EmbeddedStore> engine() { return m_engine; }
  // A backend over the same database whose hooks the test sets.
  std::shared_ptr<InterposingBackend> interposed() { return std::make_shared<InterposingBackend>(m_engine); }

  // The club's collection `name`.
  store::CollectionReference clubCollection(const QString& name, const QString& clubId = QStringLiteral("C1")) {
    return db().collection(QStringLiteral("clubs")).doc(clubId).collection(name);
  }

  // Writes a document directly, as another machine or an older version would have.
  void put(const store::DocumentReference& ref, store::Map data) { testsupport::wait(ref.set(std::move(data))); }

  store::Map stored(const store::DocumentReference& ref) { return testsupport::wait(ref.get()).data(); }
  bool exists(const store::DocumentReference& ref) { return testsupport::wait(ref.get()).exists(); }

  std::vector<store::DocumentSnapshot> all(const store::CollectionReference& collection) {
    return testsupport::wait(collection.get());
  }

 private:
  int m_databases = 0;
  std::shared_ptr<store::embedded::EmbeddedStore> m_engine;
  std::optional<store::DocumentStore> m_store;
};

}  // namespace financetest
