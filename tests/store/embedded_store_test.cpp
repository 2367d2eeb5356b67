// What the embedded engine promises beyond the shared semantics: durable files,
// schema versions, index-driven equality queries, and SQL off the caller's thread.
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

#include "platform/core/lasting_heap.h"
#include "platform/sqlite/background_checkpoints.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/store/document_store.h"
#include "platform/store/embedded/embedded_engine.h"
#include "platform/store/embedded/embedded_store.h"
#include "platform/store/embedded/read_pool.h"
#include "platform/store/ids.h"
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
      "EXPLAIN QUERY PLAN SELECT d.name, d.data FROM field_index f JOIN documents d ON d.id = f.doc "
      "WHERE f.coll = ?1 AND f.name = ?2 AND f.rank = ?3 AND f.value = ?4",
      // Several equality filters: each one's rows from a given document on, in
      // document order, then the documents they share, by row identifier.
      "EXPLAIN QUERY PLAN SELECT c0.doc FROM field_index c0 WHERE c0.coll = ?1 AND c0.name = ?2 AND "
      "c0.rank = ?3 AND c0.value = ?4 AND c0.doc >= ?5 ORDER BY c0.doc",
      "EXPLAIN QUERY PLAN SELECT name, data FROM documents WHERE id IN (SELECT value FROM json_each(?1))",
      "EXPLAIN QUERY PLAN SELECT name, data FROM documents INDEXED BY documents_by_coll WHERE coll = ?1",
      // A one-field projection: the field's index rows and the documents' names,
      // neither of which reads a document.
      "EXPLAIN QUERY PLAN SELECT doc, rank, value FROM field_index WHERE coll = ? AND name = ?",
      "EXPLAIN QUERY PLAN SELECT id, name FROM documents WHERE coll = ? ORDER BY name",
  };
  for (const char* sql : lookups) {
    auto plan = db.prepare(sql);
    QStringList steps;
    while (plan.step()) steps << plan.columnText(3);
    ASSERT_FALSE(steps.isEmpty());
    for (const QString& step : steps) {
      // The list of identifiers is the one thing read through.
      if (step.startsWith(QStringLiteral("SCAN json_each"))) continue;
      EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))) << step.toStdString();
      EXPECT_FALSE(step.contains(QStringLiteral("TEMP B-TREE"))) << step.toStdString();
    }
  }
}

// Several equality filters find the documents that pass every one, whichever
// filter comes first: a rare value beside a common one, values spread one document
// in fifty beside values held by fifty documents in a row, numbers stored as
// integers and as doubles, with an ordering and a limit, and after documents change.
TEST_F(EmbeddedStoreTest, SeveralEqualityFiltersFindWhatEveryFilterPasses) {
  using store::Value;
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  constexpr int kDocuments = 3000;
  auto fields = [](int i) {
    store::Map m{{QStringLiteral("day"), QStringLiteral("d%1").arg(i / 50, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("status"), QString::fromLatin1(i % 10 < 7 ? "present" : "absent")}};
    // One member in fifty, in turn: as an integer or as a double of the same value.
    m.append(QStringLiteral("member"), i % 3 == 0 ? Value(double(i % 50)) : Value(std::int64_t(i % 50)));
    if (i % 997 == 5) m.append(QStringLiteral("rare"), true);
    return m;
  };
  store::WriteBatch batch = db.batch();
  // Identifiers in another order than the rows are written in.
  for (int i = 0; i < kDocuments; ++i)
    batch.set(db.doc(QStringLiteral("rows/r%1").arg((i * 1237) % kDocuments, 4, 10, QLatin1Char('0'))), fields(i));
  testsupport::wait(batch.commit());
  const auto rows = db.collection(QStringLiteral("rows"));

  using Filters = std::vector<std::pair<QString, Value>>;
  auto expected = [&](const Filters& filters) {
    QStringList out;
    for (const auto& d : testsupport::wait(rows.get())) {
      const bool pass = std::all_of(filters.begin(), filters.end(), [&](const auto& f) {
        const Value* v = d.data().find(f.first);
        return v && Value::storeEquals(*v, f.second);
      });
      if (pass) out << d.id();
    }
    out.sort();
    return out;
  };
  auto found = [&](const Filters& filters) {
    store::Query q = rows;
    for (const auto& [field, value] : filters) q = q.whereEqualTo(field, value);
    QStringList out;
    for (const auto& d : testsupport::wait(q.get())) out << d.id();
    return out;
  };
  const Value present(QStringLiteral("present"));
  const Value day7(QStringLiteral("d007"));
  const std::vector<std::pair<const char*, Filters>> cases = {
      {"common, then one day", {{QStringLiteral("status"), present}, {QStringLiteral("day"), day7}}},
      {"one day, then common", {{QStringLiteral("day"), day7}, {QStringLiteral("status"), present}}},
      {"common, then one member", {{QStringLiteral("status"), present}, {QStringLiteral("member"), 12}}},
      {"one member as a double, then a day", {{QStringLiteral("member"), 12.0}, {QStringLiteral("day"), day7}}},
      {"a day and a member nobody is", {{QStringLiteral("day"), day7}, {QStringLiteral("member"), 51}}},
      {"rare, member, common",
       {{QStringLiteral("rare"), true}, {QStringLiteral("member"), 5}, {QStringLiteral("status"), present}}},
      {"common, common, rare",
       {{QStringLiteral("status"), present}, {QStringLiteral("status"), present}, {QStringLiteral("rare"), true}}},
      {"a value nobody holds", {{QStringLiteral("status"), present}, {QStringLiteral("day"), QStringLiteral("d999")}}},
  };
  for (const auto& [name, filters] : cases) {
    const QStringList want = expected(filters);
    EXPECT_EQ(found(filters), want) << name;
  }
  EXPECT_FALSE(expected(cases[0].second).isEmpty());
  EXPECT_FALSE(expected(cases[5].second).isEmpty());

  // The first by the ordering, and the first by identifier.
  const store::Query q = rows.whereEqualTo(QStringLiteral("status"), present).whereEqualTo(QStringLiteral("member"), 12);
  const QStringList all = expected({{QStringLiteral("status"), present}, {QStringLiteral("member"), 12}});
  EXPECT_EQ(testsupport::wait(q.limit(1).get()).front().id(), all.front());
  const auto byDay = testsupport::wait(q.orderBy(QStringLiteral("day"), store::Direction::Descending).limit(2).get());
  ASSERT_EQ(byDay.size(), 2u);
  EXPECT_EQ(byDay[0].data().value(QStringLiteral("day")), Value(QStringLiteral("d059")));

  // A document that changes leaves the results it no longer belongs to.
  const QString first = all.front();
  testsupport::wait(db.doc(QStringLiteral("rows/") + first).update({{QStringLiteral("status"), QStringLiteral("absent")}}));
  EXPECT_FALSE(found({{QStringLiteral("status"), present}, {QStringLiteral("member"), 12}}).contains(first));
  EXPECT_EQ(found({{QStringLiteral("status"), present}, {QStringLiteral("member"), 12}}),
            expected({{QStringLiteral("status"), present}, {QStringLiteral("member"), 12}}));
}

// A one-field projection is answered from the value index: it must give back what
// reading the documents gives, kind for kind (1 and 1.0, -0.0, a timestamp's parts,
// texts too long to index, kinds never indexed), and every document, with or
// without the field, in the order and number the query asks for.
// A batch's value-index rows are written together at its end: a document written
// several times in one batch, or removed and made again, must leave the rows of its
// last state only, whatever its row identifier.
TEST_F(EmbeddedStoreTest, ABatchLeavesTheIndexRowsOfItsDocumentsLastState) {
  using store::Map;
  using store::Value;
  using Step = std::function<void(store::DocumentStore&, store::WriteBatch&)>;
  auto ref = [](store::DocumentStore& db, const char* id) { return db.doc(QStringLiteral("rows/") + QLatin1String(id)); };
  auto set = [&](const char* id, Map data) {
    return Step([=](store::DocumentStore& db, store::WriteBatch& b) { b.set(ref(db, id), data); });
  };
  auto merge = [&](const char* id, Map data) {
    return Step([=](store::DocumentStore& db, store::WriteBatch& b) {
      b.set(ref(db, id), data, store::SetOptions{.merge = true});
    });
  };
  auto update = [&](const char* id, Map data) {
    return Step([=](store::DocumentStore& db, store::WriteBatch& b) { b.update(ref(db, id), data); });
  };
  auto remove = [&](const char* id) {
    return Step([=](store::DocumentStore& db, store::WriteBatch& b) { b.remove(ref(db, id)); });
  };
  const Map a{{QStringLiteral("x"), std::int64_t(1)}, {QStringLiteral("y"), QStringLiteral("a")}};
  struct Case {
    const char* name;
    std::vector<Step> before;  // committed first, one batch
    std::vector<Step> batch;
  };
  const Case cases[] = {
      {"made then merged", {}, {set("d1", a), merge("d1", {{QStringLiteral("y"), QStringLiteral("b")}})}},
      {"made, removed, made again", {}, {set("d1", a), remove("d1"), set("d1", {{QStringLiteral("x"), std::int64_t(2)}})}},
      {"changed and changed back", {set("d1", a)},
       {update("d1", {{QStringLiteral("x"), std::int64_t(2)}}), update("d1", {{QStringLiteral("x"), std::int64_t(1)}})}},
      {"the last row removed and another document made with its values", {set("d0", a), set("d1", a)},
       {remove("d1"), set("d2", a)}},
      {"removed, then made again with other values", {set("d1", a)},
       {remove("d1"), set("d1", {{QStringLiteral("y"), QStringLiteral("a")}, {QStringLiteral("z"), true}})}},
      {"made and removed", {set("d0", a)}, {set("d1", a), merge("d1", {{QStringLiteral("z"), true}}), remove("d1")}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString dbFile = path(QStringLiteral("index%1.db").arg(++n));
    store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(dbFile)));
    for (const auto* steps : {&c.before, &c.batch}) {
      if (steps->empty()) continue;
      store::WriteBatch batch = db.batch();
      for (const Step& step : *steps) step(db, batch);
      testsupport::wait(batch.commit());
    }
    const auto rows = db.collection(QStringLiteral("rows"));
    const std::vector<store::DocumentSnapshot> all = testsupport::wait(rows.get());
    // Every value any case writes: the filter finds exactly the documents that hold it.
    const std::pair<QString, Value> probes[] = {
        {QStringLiteral("x"), Value(std::int64_t(1))}, {QStringLiteral("x"), Value(std::int64_t(2))},
        {QStringLiteral("y"), Value(QStringLiteral("a"))}, {QStringLiteral("y"), Value(QStringLiteral("b"))},
        {QStringLiteral("z"), Value(true)}};
    for (const auto& [field, value] : probes) {
      QStringList expected;
      for (const auto& d : all) {
        const Value* v = d.data().find(field);
        if (v && Value::storeEquals(*v, value)) expected << d.id();
      }
      QStringList found;
      for (const auto& d : testsupport::wait(rows.whereEqualTo(field, value).get())) found << d.id();
      expected.sort();
      found.sort();
      EXPECT_EQ(found, expected) << field.toStdString();
    }
    // And the index holds one row per field of each document, no more.
    std::size_t fields = 0;
    for (const auto& d : all) fields += d.data().size();
    platform::sqlite::Database raw(dbFile);
    platform::sqlite::Statement count = raw.prepare("SELECT count(*) FROM field_index");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(static_cast<std::size_t>(count.columnInt(0)), fields);
  }
}

TEST_F(EmbeddedStoreTest, OneFieldProjectionsMatchTheDocuments) {
  using store::Value;
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  const QString f = QStringLiteral("f");
  const std::vector<Value> values = {
      Value(),
      Value(true),
      Value(false),
      Value(std::int64_t(1)),
      Value(1.0),
      Value(-0.0),
      Value(0.0),
      Value(std::numeric_limits<double>::quiet_NaN()),
      Value(2.5),
      Value(std::numeric_limits<std::int64_t>::min()),
      Value(store::Timestamp{1700000000, 123456789}),
      Value(store::Timestamp{-5, 7}),
      Value(store::Timestamp{std::numeric_limits<std::int64_t>::max(), 0}),
      Value(QStringLiteral("présent")),
      Value(QStringLiteral("présent")),
      Value(QString()),
      Value(QString(2000, u'x')),
      Value::bytes(QByteArray("\0\1\2", 3)),
      Value::bytes(QByteArray(3000, 'b')),
      Value::reference(QStringLiteral("clubs/c1")),
      Value(store::GeoPoint{1.5, -2.5}),
      Value(store::Array{Value(1), Value(QStringLiteral("a"))}),
      Value(store::Map{{QStringLiteral("x"), 1}}),
  };
  store::WriteBatch batch = db.batch();
  // Identifiers out of their writing order, and documents without the field between them.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const QString id = QStringLiteral("d%1").arg(values.size() - i, 2, 10, QLatin1Char('0'));
    batch.set(db.doc(QStringLiteral("k/") + id), {{f, values[i]}, {QStringLiteral("other"), int(i)}});
    if (i % 4 == 0) batch.set(db.doc(QStringLiteral("k/") + id + QStringLiteral("-none")), {{QStringLiteral("other"), int(i)}});
  }
  testsupport::wait(batch.commit());

  auto projected = [&](const std::vector<store::DocumentSnapshot>& docs) {
    std::vector<std::pair<QString, store::Map>> out;
    for (const auto& d : docs) {
      store::Map m;
      if (const Value* v = d.data().find(f)) m.append(f, *v);
      out.emplace_back(d.path(), m);
    }
    return out;
  };
  auto shapes = [&](const std::vector<store::DocumentSnapshot>& docs) {
    std::vector<std::pair<QString, store::Map>> out;
    for (const auto& d : docs) {
      EXPECT_TRUE(d.exists());
      EXPECT_EQ(d.path(), QStringLiteral("k/") + d.id());
      out.emplace_back(d.path(), d.data());
    }
    return out;
  };
  const auto k = db.collection(QStringLiteral("k"));
  // Reference order: the documents sorted by identifier, as the cloud store gives a collection.
  auto all = testsupport::wait(k.get());
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id() < b.id(); });
  const auto expectedAll = projected(all);
  ASSERT_EQ(expectedAll.size(), values.size() + (values.size() + 3) / 4);

  struct Case {
    const char* name;
    store::Query withSelect;
    std::vector<std::pair<QString, store::Map>> expected;
  };
  auto firstOf = [](std::vector<std::pair<QString, store::Map>> v, std::size_t n) {
    v.resize(std::min(n, v.size()));
    return v;
  };
  const std::vector<Case> cases = {
      {"whole collection", k.select({f}), expectedAll},
      {"limit", k.select({f}).limit(5), firstOf(expectedAll, 5)},
      {"ordered", k.orderBy(f).select({f}), projected(testsupport::wait(k.orderBy(f).get()))},
      {"ordered descending with a limit", k.orderBy(f, store::Direction::Descending).limit(7).select({f}),
       projected(testsupport::wait(k.orderBy(f, store::Direction::Descending).limit(7).get()))},
      {"filtered", k.whereEqualTo(QStringLiteral("other"), 4).select({f}),
       projected(testsupport::wait(k.whereEqualTo(QStringLiteral("other"), 4).get()))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = shapes(testsupport::wait(c.withSelect.get()));
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.expected[i].first);
      // Exact kinds and bits, not the store's equality (which takes 1 for 1.0).
      EXPECT_EQ(got[i].second, c.expected[i].second) << got[i].first.toStdString();
    }
  }
}

// A large collection's projection reads its index rows on a second connection beside
// the names: what it gives must still be what the documents hold, the values that
// the index cannot give back exactly included, and a write issued just before it
// must be seen.
TEST_F(EmbeddedStoreTest, LargeProjectionsMatchTheDocuments) {
  using store::Value;
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  const QString f = QStringLiteral("f");
  const std::vector<Value> values = {Value(QStringLiteral("present")), Value(QStringLiteral("absent")), Value(1.0),
                                     Value(std::int64_t(7)), Value(store::Timestamp{1700000000, 5}), Value()};
  constexpr int kDocuments = 24000;
  for (int first = 0; first < kDocuments; first += 6000) {
    store::WriteBatch batch = db.batch();
    for (int i = first; i < first + 6000; ++i) {
      const QString id = QStringLiteral("r%1").arg((i * 7919) % kDocuments, 5, 10, QLatin1Char('0'));
      if (i % 10 == 9) {
        batch.set(db.doc(QStringLiteral("big/") + id), {{QStringLiteral("other"), i}});
      } else {
        batch.set(db.doc(QStringLiteral("big/") + id),
                  {{f, values[static_cast<std::size_t>(i) % values.size()]}, {QStringLiteral("g"), i % 4}});
      }
    }
    testsupport::wait(batch.commit());
  }
  const auto big = db.collection(QStringLiteral("big"));
  auto expected = [&] {
    auto all = testsupport::wait(big.get());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id() < b.id(); });
    std::vector<std::pair<QString, store::Map>> out;
    for (const auto& d : all) {
      store::Map m;
      if (const Value* v = d.data().find(f)) m.append(f, *v);
      out.emplace_back(d.id(), m);
    }
    return out;
  };
  auto got = [&](const std::vector<store::DocumentSnapshot>& docs) {
    std::vector<std::pair<QString, store::Map>> out;
    for (const auto& d : docs) out.emplace_back(d.id(), d.data());
    return out;
  };
  // The first read learns the collection's size; the next ones read side by side.
  const auto before = expected();
  ASSERT_EQ(before.size(), std::size_t(kDocuments));
  EXPECT_EQ(got(testsupport::wait(big.select({f}).get())), before);
  EXPECT_EQ(got(testsupport::wait(big.select({f}).get())), before);

  auto write = db.doc(QStringLiteral("big/r00003")).set({{f, QStringLiteral("late")}});
  auto removal = db.doc(QStringLiteral("big/r00004")).remove();
  const auto afterWrites = got(testsupport::wait(big.select({f}).get()));
  testsupport::wait(std::move(write));
  testsupport::wait(std::move(removal));
  EXPECT_EQ(afterWrites, expected());
  ASSERT_EQ(afterWrites.size(), std::size_t(kDocuments - 1));
  EXPECT_EQ(afterWrites[3].second, (store::Map{{f, QStringLiteral("late")}}));

  // Counted by value from the index (one field, then two) as the documents read
  // whole count, a write issued just before the count included.
  auto counted = [](const std::vector<store::ProjectionCount>& counts) {
    std::vector<std::pair<store::Map, std::int64_t>> out;
    for (const auto& c : counts) out.emplace_back(c.fields, c.documents);
    return out;
  };
  for (const std::vector<QString>& fields : {std::vector<QString>{f}, std::vector<QString>{f, QStringLiteral("g")}}) {
    SCOPED_TRACE(fields.size());
    auto another = db.doc(QStringLiteral("big/r00005")).set({{f, QStringLiteral("absent")}});
    const auto fromIndex = counted(testsupport::wait(big.select(fields).countDistinct()));
    testsupport::wait(std::move(another));
    std::vector<store::DocumentSnapshot> projected;
    for (const auto& d : testsupport::wait(big.get())) {
      store::Map m;
      for (const QString& field : fields)
        if (const Value* v = d.data().find(field)) m.append(field, *v);
      projected.emplace_back(d.path(), m);
    }
    EXPECT_EQ(fromIndex, counted(store::countByFields(projected, fields)));
    EXPECT_GT(fromIndex.size(), fields.size() * 6);
  }
}

// The identifiers of one read share their storage: each must still behave as a
// string of its own, null-terminated, and changing one leaves the others alone.
// Identifiers that share a long beginning (a member's identifier and a moment, as the
// journal's are) come in code point order: one past the basic plane after every
// other, a shorter one before those it begins.
TEST_F(EmbeddedStoreTest, FoundDocumentsComeInCodePointOrderOfTheirWholeIdentifiers) {
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  const QString astral = QString::fromUcs4(U"\U0001F600");
  QStringList written;
  for (const QString& start : {QStringLiteral("06XjVmBnKEult9VRcfrN_"), QStringLiteral("06XjVmBn"),
                               QStringLiteral("06Xj"), QStringLiteral("06XjVmB"), QStringLiteral("06XjVmBo")}) {
    for (const QString& end : {QString(), QStringLiteral("1630864800002912"), QStringLiteral("1630864800002913"),
                               QStringLiteral("163086480000291"), astral, QString(QChar(0xFF5E)),
                               QString(QChar(0xE000)), QStringLiteral("a") + astral})
      written << start + end;
  }
  written.removeDuplicates();
  store::WriteBatch batch = db.batch();
  for (const QString& id : written) batch.set(db.doc(QStringLiteral("j/") + id), {{QStringLiteral("season"), 1}});
  // One document the filter leaves out.
  batch.set(db.doc(QStringLiteral("j/06XjVmBnX")), {{QStringLiteral("season"), 2}});
  testsupport::wait(batch.commit());
  std::vector<QString> expected(written.begin(), written.end());
  std::sort(expected.begin(), expected.end(),
            [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  const auto docs = testsupport::wait(
      db.collection(QStringLiteral("j")).whereEqualTo(QStringLiteral("season"), 1).get());
  std::vector<QString> ids;
  for (const auto& d : docs) ids.push_back(d.id());
  EXPECT_EQ(ids, expected);
}

TEST_F(EmbeddedStoreTest, IdentifiersOfOneReadAreIndependentStrings) {
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  store::WriteBatch batch = db.batch();
  QStringList written;
  for (int i = 0; i < 600; ++i) {
    written << QStringLiteral("member-%1").arg(i, 4, 10, QLatin1Char('0'));
    batch.set(db.doc(QStringLiteral("m/") + written.back()), {{QStringLiteral("n"), i}});
  }
  batch.set(db.doc(QStringLiteral("m/é")), {{QStringLiteral("n"), -1}});
  written << QStringLiteral("é");
  testsupport::wait(batch.commit());
  const std::vector<store::Query> reads = {db.collection(QStringLiteral("m")), db.collection(QStringLiteral("m")).select({QStringLiteral("n")}),
                      db.collection(QStringLiteral("m")).orderBy(QStringLiteral("n"))};
  for (const store::Query& q : reads) {
    const auto docs = testsupport::wait(q.get());
    ASSERT_EQ(docs.size(), std::size_t(written.size()));
    std::vector<QString> ids;
    for (const auto& d : docs) ids.push_back(d.id());
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    QStringList expected = written;
    expected.sort();
    EXPECT_EQ(sorted, expected);
    for (const QString& id : ids) EXPECT_EQ(id.utf16()[id.size()], u'\0') << id.toStdString();
    const QString second = ids[1];
    ids[0].append(QStringLiteral("-changed"));
    ids[0][0] = u'X';
    EXPECT_EQ(ids[1], second);
    EXPECT_EQ(docs[1].id(), second);
    EXPECT_TRUE(ids[0].endsWith(QStringLiteral("-changed")));
    EXPECT_EQ(docs[0].path(), QStringLiteral("m/") + docs[0].id());
  }
}

namespace {

// Every text a snapshot holds: its identifier, its keys and its string values, at
// any depth.
void collectTexts(const store::Value& v, std::vector<QString>& out) {
  switch (v.kind()) {
    case store::Value::Kind::String: out.push_back(v.toString()); break;
    case store::Value::Kind::Reference: out.push_back(v.toReference()); break;
    case store::Value::Kind::Array:
      for (const store::Value& item : v.toArray()) collectTexts(item, out);
      break;
    case store::Value::Kind::Map:
      for (std::size_t i = 0; i < v.toMap().size(); ++i) {
        out.push_back(v.toMap().keyAt(i));
        collectTexts(v.toMap().valueAt(i), out);
      }
      break;
    default: break;
  }
}

std::vector<QString> textsOf(const std::vector<store::DocumentSnapshot>& docs) {
  std::vector<QString> out;
  for (const store::DocumentSnapshot& d : docs) {
    out.push_back(d.id());
    collectTexts(store::Value(d.data()), out);
  }
  return out;
}

// What a string built from `text` may hold at most: room for what it holds and its
// growth, not the storage of its neighbours.
qsizetype roomFor(qsizetype size) { return 2 * (size + 1) + 16; }

}  // namespace

// A text from a read, appended to, stays small: short ASCII texts (identifiers,
// times), texts that documents repeat, long texts and others, from every shape of
// read, whether a copy is appended to or two texts are joined (a full name).
TEST_F(EmbeddedStoreTest, ATextFromAStoreReadAppendedToStaysSmall) {
  using store::Value;
  auto backend = std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file()));
  store::DocumentStore db(backend);
  constexpr int kMembers = 400;
  store::WriteBatch batch = db.batch();
  for (int i = 0; i < kMembers; ++i) {
    store::Map fields{
        {QStringLiteral("firstName"), QStringLiteral("Awa%1").arg(i)},
        {QStringLiteral("lastName"), i % 7 == 0 ? QStringLiteral("Éloïse-%1").arg(i) : QStringLiteral("Diallo%1").arg(i)},
        {QStringLiteral("status"), QString::fromLatin1(i % 3 ? "present" : "absent")},
        {QStringLiteral("time"), QStringLiteral("18:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("note"), QString(300 + i, QChar(u'a' + i % 26))},
        {QStringLiteral("group"), store::Map{{QStringLiteral("code"), QStringLiteral("G%1").arg(i % 40)}}},
        {QStringLiteral("tags"), store::Array{Value(QStringLiteral("t%1").arg(i)), Value(QStringLiteral("club"))}},
    };
    batch.set(db.doc(QStringLiteral("members/%1").arg(store::autoId())), fields);
  }
  testsupport::wait(batch.commit());
  const auto members = db.collection(QStringLiteral("members"));
  const QString status = QStringLiteral("status");

  const std::vector<std::pair<const char*, store::Query>> reads = {
      {"whole collection", members},
      {"one equality filter", members.whereEqualTo(status, QStringLiteral("present"))},
      {"two equality filters",
       members.whereEqualTo(status, QStringLiteral("present")).whereEqualTo(QStringLiteral("group.code"), QStringLiteral("G1"))},
      {"ordered", members.orderBy(QStringLiteral("lastName"))},
      {"limited", members.limit(50)},
      {"one field from the value index", members.select({status})},
      {"two fields", members.select({QStringLiteral("firstName"), QStringLiteral("time")})},
  };
  std::vector<std::pair<std::string, std::vector<QString>>> read;
  for (const auto& [name, q] : reads) read.emplace_back(name, textsOf(testsupport::wait(q.get())));
  const auto all = testsupport::wait(members.get());
  ASSERT_EQ(all.size(), std::size_t(kMembers));
  std::vector<store::DocumentSnapshot> one;
  for (int i = 0; i < 20; ++i) one.push_back(testsupport::wait(db.doc(all[std::size_t(i)].path()).get()));
  read.emplace_back("one document", textsOf(one));
  read.emplace_back("a page of the listing", textsOf(backend->listDocuments(QStringLiteral("members"), 300, {})));
  std::vector<QString> counted;
  for (const auto& c : testsupport::wait(members.select({status, QStringLiteral("time")}).countDistinct()))
    collectTexts(Value(c.fields), counted);
  read.emplace_back("counted values", counted);

  for (const auto& [name, texts] : read) {
    ASSERT_FALSE(texts.empty()) << name;
    int big = 0;
    for (const QString& text : texts) {
      QString grown = text;
      grown.append(u'!');
      if (grown.capacity() > roomFor(grown.size())) ++big;
      const QString joined = text + QLatin1Char(' ') + text;
      if (joined.capacity() > roomFor(joined.size())) ++big;
    }
    EXPECT_EQ(big, 0) << name << ": " << texts.size() << " texts";
  }

  // The members' full names, as the pages build them.
  qsizetype held = 0;
  qsizetype needed = 0;
  for (const auto& d : all) {
    const QString full = d.get(QStringLiteral("firstName")).toString() + QLatin1Char(' ') +
                         d.get(QStringLiteral("lastName")).toString();
    held += full.capacity();
    needed += full.size();
  }
  EXPECT_LT(held, 3 * needed);
}

// The reading threads allocate from one heap of their own (when the allocator is
// jemalloc, which the program links): a read's documents find the pages an earlier
// read freed on another reader, and no other thread's heap is theirs.
TEST_F(EmbeddedStoreTest, ReadingThreadsShareOneHeapOfTheirOwn) {
#if defined(Q_OS_UNIX)
  using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
  const auto control = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
  if (!control) GTEST_SKIP() << "the allocator is not jemalloc";
  const auto arenaOfThisThread = [control] {
    unsigned arena = 0;
    std::size_t size = sizeof arena;
    control("thread.arena", &arena, &size, nullptr, 0);
    return arena;
  };
  const unsigned mine = arenaOfThisThread();
  std::mutex mutex;
  std::set<unsigned> readersArenas;
  std::set<std::thread::id> readers;
  const auto database = EmbeddedDatabase::open(file());
  {
    store::embedded::ReadPool pool(file(), std::make_shared<store::embedded::SizeHints>(), 3);
    // Each job holds its thread until three readers run one, or for 10 s at most.
    std::condition_variable allThere;
    for (int i = 0; i < 3; ++i) {
      pool.post(0, [&] {
        std::unique_lock lock(mutex);
        readersArenas.insert(arenaOfThisThread());
        readers.insert(std::this_thread::get_id());
        allThere.notify_all();
        allThere.wait_for(lock, std::chrono::seconds(10), [&] { return readers.size() == 3; });
      });
    }
  }
  EXPECT_EQ(readers.size(), 3u) << "three readers ran a job at once";
  ASSERT_EQ(readersArenas.size(), 1u);
  EXPECT_NE(*readersArenas.begin(), mine);
  // Another store's readers use the same heap.
  {
    store::embedded::ReadPool other(file(), std::make_shared<store::embedded::SizeHints>(), 1);
    other.post(0, [&] {
      std::lock_guard lock(mutex);
      readersArenas.insert(arenaOfThisThread());
    });
  }
  EXPECT_EQ(readersArenas.size(), 1u);
  // A scope lends the readers' heap to this thread, and gives it its own back.
  {
    const platform::LastingHeapScope outer;
    EXPECT_EQ(arenaOfThisThread(), *readersArenas.begin());
    {
      const platform::LastingHeapScope inner;
      EXPECT_EQ(arenaOfThisThread(), *readersArenas.begin());
    }
    EXPECT_EQ(arenaOfThisThread(), *readersArenas.begin()) << "an inner scope keeps the outer one's heap";
  }
  EXPECT_EQ(arenaOfThisThread(), mine);
#else
  GTEST_SKIP() << "jemalloc is linked on Unix systems only";
#endif
}

QCoro::Task<QThread*> threadAfterRead(store::DocumentStore db) {
  co_await db.doc(QStringLiteral("c/d")).get();
  co_return QThread::currentThread();
}

// Reads posted from several threads, some while a reader is awake and some just as it
// goes to sleep, all run before the pool is stopped: none waits for a later one to
// wake a reader.
TEST_F(EmbeddedStoreTest, EveryPostedReadRunsWithoutALaterOneToWakeAReader) {
  EmbeddedDatabase::open(file());
  constexpr int kPosters = 4;
  constexpr int kReadsEach = 150;
  std::mutex mutex;
  std::condition_variable done;
  int ran = 0;
  // Made after what its jobs use, so that a job it still runs as it stops finds them.
  store::embedded::ReadPool pool(file(), std::make_shared<store::embedded::SizeHints>(), 3);
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kReadsEach; ++i) {
        pool.post(0, [&] {
          std::lock_guard lock(mutex);
          ++ran;
          done.notify_all();
        });
        // Pauses around the time a reader stays awake after a read.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 37 + p * 101) % 400));
      }
    });
  }
  for (std::thread& t : posters) t.join();
  std::unique_lock lock(mutex);
  EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return ran == kPosters * kReadsEach; }))
      << ran << " of " << kPosters * kReadsEach << " reads ran";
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

// A read awaited on a thread of its own resumes on that thread, read after read, and
// one awaited on this thread afterwards resumes here.
TEST_F(EmbeddedStoreTest, AwaitedReadsResumeOnTheThreadThatAwaitsThem) {
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  testsupport::wait(db.doc(QStringLiteral("c/d")).set({{QStringLiteral("n"), 1}}));
  std::vector<QThread*> resumedOn;
  QThread* reader = QThread::create([&] {
    for (int i = 0; i < 3; ++i) resumedOn.push_back(testsupport::wait(threadAfterRead(db)));
  });
  reader->start();
  ASSERT_TRUE(reader->wait(QDeadlineTimer(30000))) << "the reads on the other thread did not end";
  ASSERT_EQ(resumedOn.size(), 3u);
  for (QThread* t : resumedOn) EXPECT_EQ(t, reader);
  EXPECT_EQ(testsupport::wait(threadAfterRead(db)), QThread::currentThread());
  delete reader;
}

// A writer's commits are copied from the log into the database file by a thread of
// their own: every row reaches the file, and the log starts over instead of growing
// with each commit.
TEST_F(EmbeddedStoreTest, CommitsReachTheFileThroughBackgroundCheckpoints) {
  platform::sqlite::Database writer(file());
  writer.exec("CREATE TABLE t (v BLOB)");
  constexpr int kRounds = 5;
  constexpr int kRows = 300;  // about 300 pages a commit
  const QByteArray row(4000, 'x');
  {
    platform::sqlite::BackgroundCheckpoints checkpoints(writer, 100);
    for (int round = 0; round < kRounds; ++round) {
      writer.writeTransaction([&] {
        for (int i = 0; i < kRows; ++i) writer.prepare("INSERT INTO t VALUES (?)").bindBlob(1, row).run();
      });
      const QDeadlineTimer deadline(10000);
      while (checkpoints.done() <= static_cast<std::uint64_t>(round) && !deadline.hasExpired()) QThread::msleep(2);
      ASSERT_GT(checkpoints.done(), static_cast<std::uint64_t>(round)) << "no checkpoint after commit " << round;
    }
    EXPECT_GE(QFileInfo(file()).size(), qint64{kRounds} * kRows * row.size()) << "the rows are still only in the log";
    EXPECT_LT(QFileInfo(file() + QStringLiteral("-wal")).size(), qint64{2} * kRows * 4096 + 100000)
        << "the log grew with every commit";
  }
  // Once they are gone the writer checkpoints by itself again.
  const qint64 before = QFileInfo(file()).size();
  writer.writeTransaction([&] {
    for (int i = 0; i < 2000; ++i) writer.prepare("INSERT INTO t VALUES (?)").bindBlob(1, row).run();
  });
  EXPECT_GT(QFileInfo(file()).size(), before);
}

// The store's connections read its file through one mapping for the whole process,
// which follows the file as it grows and stays right after other connections write.
TEST_F(EmbeddedStoreTest, ConnectionsShareOneMappingOfTheFileThatFollowsItsWrites) {
  store::DocumentStore db(std::make_shared<EmbeddedStore>(EmbeddedDatabase::open(file())));
  const auto rows = db.collection(QStringLiteral("rows"));
  int written = 0;
  auto writeMore = [&](int count, const QString& mark) {
    store::WriteBatch batch = db.batch();
    for (int i = 0; i < count; ++i, ++written)
      batch.set(rows.doc(QStringLiteral("r%1").arg(written, 5, 10, QLatin1Char('0'))),
                {{QStringLiteral("mark"), mark}, {QStringLiteral("n"), written}, {QStringLiteral("pad"), QString(300, u'p')}});
    testsupport::wait(batch.commit());
    // Into the file itself, where mapped reads find them.
    platform::sqlite::Database(file()).exec("PRAGMA wal_checkpoint(TRUNCATE)");
  };
  // Reads issued together run on several connections at once.
  auto readTogether = [&] {
    std::vector<QCoro::Task<std::vector<store::DocumentSnapshot>>> reads;
    for (int i = 0; i < 6; ++i) reads.push_back(rows.get());
    std::vector<std::vector<store::DocumentSnapshot>> out;
    for (auto& r : reads) out.push_back(testsupport::wait(std::move(r)));
    return out;
  };
  for (const QString& mark : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
    writeMore(1500, mark);
    // A document rewritten where it stands: its page changes in the file.
    testsupport::wait(rows.doc(QStringLiteral("r00000")).set({{QStringLiteral("mark"), mark}, {QStringLiteral("n"), 0}}));
    for (const auto& docs : readTogether()) {
      ASSERT_EQ(docs.size(), std::size_t(written)) << mark.toStdString();
      EXPECT_EQ(docs.front().get(QStringLiteral("mark")), store::Value(mark));
      EXPECT_EQ(docs.back().get(QStringLiteral("mark")), store::Value(mark));
      for (std::size_t i = 0; i < docs.size(); ++i)
        ASSERT_EQ(docs[i].get(QStringLiteral("n")), store::Value(std::int64_t(i))) << mark.toStdString();
    }
  }
#if defined(Q_OS_LINUX)
  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray name = QFileInfo(file()).canonicalFilePath().toUtf8();
  int mappings = 0;
  for (const QByteArray& line : maps.readAll().split('\n'))
    if (line.endsWith(" " + name)) ++mappings;
  EXPECT_EQ(mappings, 1) << "each connection maps the file of its own";
#endif
}

// A long read hands its rows over to a second thread that decodes them: the documents
// come as a short read gives them, in the same order, and a damaged one late in the
// read fails it as it fails a short one.
TEST_F(EmbeddedStoreTest, ALongReadComesWholeInOrderAndFailsOnADamagedDocument) {
  auto database = EmbeddedDatabase::open(file());
  store::DocumentStore db(std::make_shared<EmbeddedStore>(database));
  const int count = 6000;
  store::WriteBatch batch = db.batch();
  for (int i = 0; i < count; ++i) {
    // Written out of identifier order, with values that repeat and values that do not.
    const int n = (i * 7919) % count;
    batch.set(db.doc(QStringLiteral("c/d%1").arg(n)), {{QStringLiteral("n"), n},
                                                        {QStringLiteral("kind"), QStringLiteral("k%1").arg(n % 3)},
                                                        {QStringLiteral("text"), QStringLiteral("texte %1").arg(n)},
                                                        {QStringLiteral("nested"), store::Map{{QStringLiteral("m"), n}}}});
  }
  testsupport::wait(batch.commit());
  const auto check = [&](const std::vector<store::DocumentSnapshot>& docs, const std::function<int(int)>& nAt) {
    ASSERT_EQ(docs.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const int n = nAt(i);
      ASSERT_EQ(docs[i].id(), QStringLiteral("d%1").arg(n)) << i;
      ASSERT_EQ(docs[i].data(), (store::Map{{QStringLiteral("n"), n},
                                            {QStringLiteral("kind"), QStringLiteral("k%1").arg(n % 3)},
                                            {QStringLiteral("text"), QStringLiteral("texte %1").arg(n)},
                                            {QStringLiteral("nested"), store::Map{{QStringLiteral("m"), n}}}}))
          << i;
    }
  };
  // The whole collection in the order it was written; then ordered by a field.
  check(testsupport::wait(db.collection(QStringLiteral("c")).get()), [&](int i) { return (i * 7919) % count; });
  check(testsupport::wait(db.collection(QStringLiteral("c")).orderBy(QStringLiteral("n"), store::Direction::Descending).get()),
        [&](int i) { return count - 1 - i; });

  // The last one written, which the whole collection reads last.
  database->db().exec("UPDATE documents SET data = x'0501' WHERE name = 'd4081'");
  for (const store::Query& query : {store::Query(db.collection(QStringLiteral("c"))),
                                    db.collection(QStringLiteral("c")).orderBy(QStringLiteral("n"))}) {
    try {
      testsupport::wait(query.get());
      FAIL();
    } catch (const platform::CloudException& e) {
      EXPECT_EQ(e.code(), QStringLiteral("data-loss"));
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
