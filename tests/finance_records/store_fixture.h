#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "support/temp_dir.h"

namespace financetest {

// Runs a task to its end and gives its result or rethrows its failure. QCoro's
// waitFor keeps waiting forever when the task throws.
template <typename T>
T await(QCoro::Task<T> task) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  std::exception_ptr failure;
  bool done = false;
  QEventLoop loop;
  auto run = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        result.emplace(true);
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  QCoro::Task<> running = run();
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A real embedded store on a database file of its own, removed after the test.
class StoreTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    m_engine = std::make_shared<store::embedded::EmbeddedStore>(
        store::embedded::EmbeddedDatabase::open(path(QStringLiteral("club.sqlite"))));
    m_store.emplace(m_engine);
  }

  store::DocumentStore& db() { return *m_store; }

  // The club's collection `name`.
  store::CollectionReference clubCollection(const QString& name, const QString& clubId = QStringLiteral("C1")) {
    return db().collection(QStringLiteral("clubs")).doc(clubId).collection(name);
  }

  // Writes a document directly, as another machine or an older version would have.
  void put(const store::DocumentReference& ref, store::Map data) { await(ref.set(std::move(data))); }

  store::Map stored(const store::DocumentReference& ref) { return await(ref.get()).data(); }
  bool exists(const store::DocumentReference& ref) { return await(ref.get()).exists(); }

  std::vector<store::DocumentSnapshot> all(const store::CollectionReference& collection) {
    return await(collection.get());
  }

 private:
  std::shared_ptr<store::embedded::EmbeddedStore> m_engine;
  std::optional<store::DocumentStore> m_store;
};

}  // namespace financetest
