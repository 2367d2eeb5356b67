// The document store's semantics, run against every back end.
#include <QCoroTask>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

#include "platform/store/document_store.h"
#include "platform/store/ids.h"
#include "store_harness.h"
#include "support/qt_printers.h"
#include "support/wait.h"

namespace {

// Decodes the literal as UTF-8, so accented letters and characters above the basic plane in the
// tests keep their code points.
QString S(const char* text) { return QString::fromUtf8(text); }

using store::Array;
using store::Direction;
using store::Map;
using store::Value;
using testsupport::StoreImplementation;

QString codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::CloudException& e) {
    return e.code();
  }
  return S("<none>");
}

// Each test gets a fresh temporary directory, harness and store, so documents written by one test
// or back end never reach another.
class StoreConformance : public ::testing::TestWithParam<StoreImplementation> {
 protected:
  // The directory is checked first because its path is handed to the implementation's factory. A
  // null harness skips the test when skipReason gives a non-empty text, and fails it otherwise. In
  // both cases SetUp returns before m_store is built, and gtest then does not run the test body.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_harness = GetParam().make(m_dir.path());
    if (!m_harness) {
      const QString why = GetParam().skipReason ? GetParam().skipReason() : QString();
      if (!why.isEmpty()) GTEST_SKIP() << GetParam().name.toStdString() << " is not available: " << why.toStdString();
      FAIL() << GetParam().name.toStdString() << " could not start";
    }
    // The store talks to the harness's client. m_harness is declared before m_store, so members
    // are destroyed in reverse order and the store goes before the harness.
    m_store = std::make_unique<store::DocumentStore>(m_harness->client());
  }

  // Only valid after SetUp reached its end; a skipped or failed SetUp leaves m_store null.
  store::DocumentStore& db() { return *m_store; }

  // A missing document adds a non-fatal failure naming the path, but its empty data is still
  // returned so the test can go on.
  Map read(const QString& path) {
    auto snap = testsupport::wait(db().doc(path).get());
    EXPECT_TRUE(snap.exists()) << path.toStdString();
    return snap.data();
  }
  // Without merge the set replaces the whole document; with merge it goes through the deep merge
  // checked in SetWithMergeIsDeepAndAnEmptyMapReplaces.
  void write(const QString& path, Map data, bool merge = false) {
    testsupport::wait(db().doc(path).set(std::move(data), {.merge = merge}));
  }
  // Keeps the identifiers in the order the query returned them, so each comparison against a
  // QStringList checks order as well as membership.
  QStringList ids(const store::Query& q) {
    QStringList out;
    for (const auto& snap : testsupport::wait(q.get())) out << snap.id();
    return out;
  }

  // Declared first so it is destroyed last, after the store and harness that use files inside it.
  QTemporaryDir m_dir;
  std::unique_ptr<testsupport::StoreHarness> m_harness;
  std::unique_ptr<store::DocumentStore> m_store;
};

// Each value kind must come back with the same kind and value, and fields must keep their written
// order rather than being sorted.
TEST_P(StoreConformance, EveryValueKindReadsBackExactly) {
  Map nested{{S("z"), 1}, {S("a"), Value()}};
  const Map original{
      {S("null"), Value()},
      {S("true"), true},
      {S("int"), 42},
      {S("bigInt"), std::numeric_limits<std::int64_t>::max()},
      {S("minInt"), std::numeric_limits<std::int64_t>::min()},
      {S("wholeDouble"), 5.0},
      {S("double"), -0.125},
      {S("text"), S("Élève « Kim » l’aîné 🥋")},
      {S("emptyText"), QString()},
      {S("bytes"), Value::bytes(QByteArray("\0\1\2", 3))},
      {S("time"), store::Timestamp{1767225600, 123456000}},
      {S("point"), store::GeoPoint{5.35, -4.01}},
      {S("ref"), Value::reference(S("clubs/c1/students/s1"))},
      {S("array"), Array{1, 1.5, S("x"), Value(), Map{{S("inner"), Array{2}}}}},
      {S("emptyArray"), Array{}},
      {S("map"), nested},
      {S("emptyMap"), Map{}},
  };
  write(S("kinds/all"), original);
  const Map back = read(S("kinds/all"));
  // Comparing key vectors makes order count: "null" must stay first rather than move into
  // alphabetical order.
  EXPECT_EQ(back.keys(), original.keys()) << "key order is kept";
  // Values are compared position by position, and the failing key is named so a single broken kind
  // is easy to find.
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_TRUE(back.valueAt(i) == original.valueAt(i)) << original.keyAt(i).toStdString();
  }
  // 5.0 must stay a Double and 42 an Integer, even though they hold whole numbers; the nested map
  // must keep "z" before "a".
  EXPECT_EQ(back.value(S("wholeDouble")).kind(), Value::Kind::Double);
  EXPECT_EQ(back.value(S("int")).kind(), Value::Kind::Integer);
  EXPECT_EQ(back.value(S("map")).toMap().keys(), nested.keys());
}

// An array may not sit directly inside another array, even when nested in a map. A server
// timestamp inside an array is refused as well.
TEST_P(StoreConformance, ArraysDirectlyInsideArraysAreRefused) {
  auto ref = db().doc(S("kinds/nested"));
  const std::vector<std::pair<const char*, Value>> refused = {
      {"array in an array", Array{1, Array{2}}},
      {"empty array in an array", Array{Array{}}},
      {"inside a map", Map{{S("m"), Array{Array{1}}}}},
      {"server timestamp in an array", Array{Value::serverTimestamp()}},
  };
  for (const auto& [name, value] : refused) {
    // Each refused value must give invalid-argument; the name marks which case broke.
    EXPECT_EQ(codeOf([&] { testsupport::wait(ref.set({{S("v"), value}})); }), S("invalid-argument")) << name;
  }
  // A refused set must leave nothing behind, not even an empty document.
  EXPECT_FALSE(testsupport::wait(ref.get()).exists()) << "nothing was written";
}

// Reading a missing document does not throw: the snapshot reports absence, still carries the last
// path segment as its id, and has empty data.
TEST_P(StoreConformance, MissingDocumentReadsAsAbsent) {
  auto snap = testsupport::wait(db().doc(S("users/nobody")).get());
  EXPECT_FALSE(snap.exists());
  EXPECT_EQ(snap.id(), S("nobody"));
  EXPECT_TRUE(snap.data().isEmpty());
}

// The second set drops "a" and "b" because a set without merge replaces the document.
TEST_P(StoreConformance, PlainSetReplacesTheWholeDocument) {
  write(S("users/u1"), {{S("a"), 1}, {S("b"), 2}});
  write(S("users/u1"), {{S("c"), 3}});
  EXPECT_EQ(read(S("users/u1")), (Map{{S("c"), 3}}));
}

// One merge scenario: the document stored first, the map then written with merge, and the full
// result, including key order.
struct MergeCase {
  const char* name;
  Map stored;
  Map written;
  Map expected;
};

// Each case gets its own document through the counter in its path, so results do not carry over
// from one case to the next.
TEST_P(StoreConformance, SetWithMergeIsDeepAndAnEmptyMapReplaces) {
  const QString k = S("k");
  const QString fees = S("fees");
  const std::vector<MergeCase> cases = {
      {"new keys are added, others kept", {{k, 1}}, {{S("n"), 2}}, {{k, 1}, {S("n"), 2}}},
      {"a written key moves after the others", {{k, 1}, {S("z"), 0}}, {{k, S("x")}},
       {{S("z"), 0}, {k, S("x")}}},
      {"nested maps merge key by key",
       {{fees, Map{{S("Jaune"), 1000}, {S("Verte"), 2000}}}, {k, 1}},
       {{fees, Map{{S("Verte"), 2500}, {S("Bleue"), 3000}}}},
       {{k, 1}, {fees, Map{{S("Jaune"), 1000}, {S("Verte"), 2500}, {S("Bleue"), 3000}}}}},
      {"an empty map replaces a stored map", {{fees, Map{{S("Jaune"), 1000}}}}, {{fees, Map{}}},
       {{fees, Map{}}}},
      {"a map replaces a scalar", {{k, 1}}, {{k, Map{{S("a"), 1}}}}, {{k, Map{{S("a"), 1}}}}},
      {"an array replaces, never merges", {{k, Array{1, 2}}}, {{k, Array{3}}}, {{k, Array{3}}}},
      {"null is written, not skipped", {{k, 1}}, {{k, Value()}}, {{k, Value()}}},
  };
  int i = 0;
  for (const auto& c : cases) {
    const QString path = S("merge/m%1").arg(i++);
    write(path, c.stored);
    write(path, c.written, true);
    const Map back = read(path);
    EXPECT_EQ(back, c.expected) << c.name;
    // Comparing keys separately checks order. For example, in the second case "k" is rewritten and
    // must end up after "z".
    EXPECT_EQ(back.keys(), c.expected.keys()) << c.name;
    // Nested key order is checked only where "fees" is still a map. In the nested case Jaune stays
    // first, Verte keeps its place, and Bleue is added at the end.
    if (back.contains(fees) && back.value(fees).kind() == Value::Kind::Map) {
      EXPECT_EQ(back.value(fees).toMap().keys(), c.expected.value(fees).toMap().keys()) << c.name;
    }
  }
  // Merging into a missing document creates it.
  write(S("merge/fresh"), {{k, 1}}, true);
  // The merge wrote a document that did not exist, and the result holds exactly the written field.
  EXPECT_EQ(read(S("merge/fresh")), (Map{{k, 1}}));
}

// An update needs an existing document and takes dotted field paths. A failed update must not
// create the document.
TEST_P(StoreConformance, UpdateNeedsAnExistingDocumentAndTakesFieldPaths) {
  auto ref = db().doc(S("clubs/c1/students/s1"));
  EXPECT_EQ(codeOf([&] { testsupport::wait(ref.update({{S("a"), 1}})); }), S("not-found"));
  EXPECT_FALSE(testsupport::wait(ref.get()).exists()) << "a failed update creates nothing";

  write(ref.path(), {{S("a"), 1},
                     {S("m"), Map{{S("x"), 1}, {S("y"), 2}}},
                     {S("keep"), true}});
  // "m.x" writes inside m and "n.deep" creates the map n. Starting from a, m, keep, both a and m
  // are rewritten, so they move behind keep. n is new and goes last, giving keep, a, m, n.
  testsupport::wait(ref.update({{S("a"), 2}, {S("m.x"), 3}, {S("n.deep"), 4}}));
  // Each written path moves to the end of its map.
  const Map expected{{S("keep"), true},
                     {S("a"), 2},
                     {S("m"), Map{{S("y"), 2}, {S("x"), 3}}},
                     {S("n"), Map{{S("deep"), 4}}}};
  const Map back = read(ref.path());
  EXPECT_EQ(back, expected);
  EXPECT_EQ(back.keys(), expected.keys());
  // Inside m only x was written, so it moves after y.
  EXPECT_EQ(back.value(S("m")).toMap().keys(), (std::vector<QString>{S("y"), S("x")}));
  // A map given to update replaces the nested map whole.
  testsupport::wait(ref.update({{S("m"), Map{{S("z"), 0}}}}));
  // A whole map given for "m" replaces the stored map rather than merging into it, so y is gone.
  EXPECT_EQ(read(ref.path()).value(S("m")), Value(Map{{S("z"), 0}}));
}

// A removed document must read as absent and must no longer match queries. Removing a document
// that never existed must not throw.
TEST_P(StoreConformance, DeleteRemovesAndDeletingNothingSucceeds) {
  write(S("users/u1"), {{S("a"), 1}});
  testsupport::wait(db().doc(S("users/u1")).remove());
  EXPECT_FALSE(testsupport::wait(db().doc(S("users/u1")).get()).exists());
  EXPECT_NO_THROW(testsupport::wait(db().doc(S("users/never")).remove()));
  // The removed document held a == 1, so an empty result shows that its index entry went with it.
  EXPECT_TRUE(ids(db().collection(S("users")).whereEqualTo(S("a"), 1)).isEmpty());
}

// Bad identifiers are refused when the reference is built: each lambda only builds a reference and
// never reads or writes.
TEST_P(StoreConformance, InvalidIdentifiersAreRefusedNeverAnotherDocument) {
  auto users = db().collection(S("users"));
  for (const QString& bad : {QString(), S("a/b"), S("/"), S("."),
                            S(".."), S("__id__")}) {
    // Each bad id must be refused both as a document id and as a subcollection id under a
    // document.
    EXPECT_EQ(codeOf([&] { users.doc(bad); }), S("invalid-argument")) << bad.toStdString();
    EXPECT_EQ(codeOf([&] { db().collection(S("clubs")).doc(S("c1")).collection(bad); }),
              S("invalid-argument"))
        << bad.toStdString();
  }
  // A document path needs an even number of non-empty segments. "users" and "users/a/b" have an
  // odd count, and "users//x" has an empty segment.
  for (const QString& badPath : {S("users"), S("users//x"), S("users/a/b"),
                                S("")}) {
    EXPECT_EQ(codeOf([&] { db().doc(badPath); }), S("invalid-argument")) << badPath.toStdString();
  }
  // A path with two segments names a document, so it is refused as a collection.
  EXPECT_EQ(codeOf([&] { db().collection(S("users/u1")); }), S("invalid-argument"));
}

// 2000 generated ids must each be 20 ASCII letters or digits, and all must differ. add must store
// the document under a generated id.
TEST_P(StoreConformance, GeneratedIdentifiersAreTwentyLettersAndDigits) {
  std::set<QString> seen;
  auto coll = db().collection(S("clubs"));
  for (int i = 0; i < 2000; ++i) {
    const QString id = coll.doc().id();
    ASSERT_EQ(id.size(), 20);
    for (QChar c : id) ASSERT_TRUE((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
    seen.insert(id);
  }
  // Any duplicate id would leave the set with fewer than 2000 entries.
  EXPECT_EQ(seen.size(), 2000u);
  auto added = testsupport::wait(coll.add({{S("name"), S("Club")}}));
  EXPECT_EQ(read(added.path()).value(S("name")), Value(S("Club")));
}

// Seeds six documents with mixed kinds: n is an integer 1, a double 1.0, 2.5, the text "1", null,
// and missing in d6. t is missing in d4. g is true in d5.
class QueryConformance : public StoreConformance {
 protected:
  void SetUp() override {
    StoreConformance::SetUp();
    // When the base SetUp skipped or failed, db() would dereference a null store, so seeding stops
    // there.
    if (IsSkipped() || HasFatalFailure()) return;
    const QString s = S("items/");
    write(s + "d1", {{S("n"), 1}, {S("t"), S("b")}, {S("g"), S("x")}});
    write(s + "d2", {{S("n"), 1.0}, {S("t"), S("a")}, {S("g"), S("x")}});
    write(s + "d3", {{S("n"), 2.5}, {S("t"), S("B")}, {S("g"), S("y")}});
    write(s + "d4", {{S("n"), S("1")}, {S("g"), S("x")}});
    write(s + "d5", {{S("n"), Value()}, {S("t"), S("É")}, {S("g"), true}});
    write(s + "d6", {{S("t"), S("Z")}, {S("g"), S("x")}});
  }
  store::CollectionReference items() { return db().collection(S("items")); }
};

// Equality filters match 1 and 1.0 as equal values but keep numbers apart from texts. A missing
// field never matches.
TEST_P(QueryConformance, EqualityFiltersCompareNumbersByValue) {
  struct Case {
    const char* name;
    QString field;
    Value value;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"integer finds 1 and 1.0", S("n"), 1, QStringList{"d1", "d2"}},
      {"double finds 1 and 1.0", S("n"), 1.0, QStringList{"d1", "d2"}},
      {"a text is not a number", S("n"), S("1"), QStringList{"d4"}},
      {"null finds explicit nulls only", S("n"), Value(), QStringList{"d5"}},
      {"boolean", S("g"), true, QStringList{"d5"}},
      {"texts are exact", S("t"), S("b"), QStringList{"d1"}},
      {"no match", S("t"), S("zz"), QStringList{}},
      {"missing field", S("absent"), 1, QStringList{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(items().whereEqualTo(c.field, c.value)), c.expected) << c.name;
  }
  // g == "x" together with n == 1 keeps d1 and d2. d4 has g == "x" but its n is the text "1", so
  // it is left out.
  EXPECT_EQ(ids(items().whereEqualTo(S("g"), S("x")).whereEqualTo(S("n"), 1)),
            (QStringList{"d1", "d2"}));
  // d3 is the only document with g == "y", and its n is 2.5, so no document passes both filters.
  EXPECT_TRUE(ids(items().whereEqualTo(S("g"), S("y")).whereEqualTo(S("n"), 1))
                  .isEmpty());
  // Several filters: a document must pass every one, whichever matches most.
  struct Combined {
    const char* name;
    std::vector<std::pair<QString, Value>> filters;
    QStringList expected;
  };
  const std::vector<Combined> combined = {
      {"two texts", {{S("g"), S("x")}, {S("t"), S("b")}}, QStringList{"d1"}},
      {"the rarer first", {{S("t"), S("a")}, {S("g"), S("x")}}, QStringList{"d2"}},
      {"three filters", {{S("g"), S("x")}, {S("n"), 1}, {S("t"), S("a")}}, QStringList{"d2"}},
      {"one document has both", {{S("g"), S("x")}, {S("t"), S("Z")}}, QStringList{"d6"}},
      {"the same field twice, agreeing", {{S("t"), S("b")}, {S("t"), S("b")}}, QStringList{"d1"}},
      {"the same field twice, differing", {{S("t"), S("b")}, {S("t"), S("a")}}, QStringList{}},
      {"five filters",
       {{S("g"), S("x")}, {S("t"), S("b")}, {S("n"), 1}, {S("g"), S("x")}, {S("t"), S("b")}},
       QStringList{"d1"}},
  };
  // Each filter is added by assigning the result of whereEqualTo back to q, so all the filters in
  // the case apply together.
  for (const auto& c : combined) {
    store::Query q = items();
    for (const auto& [field, value] : c.filters) q = q.whereEqualTo(field, value);
    EXPECT_EQ(ids(q), c.expected) << c.name;
  }
}

// Sorting on t by code point: B (0x42), Z (0x5A), a, b, then É (0xC9). d4 has no t and is left
// out.
TEST_P(QueryConformance, OrderByLeavesOutDocumentsWithoutTheField) {
  EXPECT_EQ(ids(items().orderBy(S("t"))), (QStringList{"d3", "d6", "d2", "d1", "d5"}))
      << "code point order: capitals, then lower case, then accented letters";
  EXPECT_EQ(ids(items().orderBy(S("t"), Direction::Descending)),
            (QStringList{"d5", "d1", "d2", "d6", "d3"}));
  // Mixed kinds order by kind first: null, numbers, texts; equal values by identifier.
  EXPECT_EQ(ids(items().orderBy(S("n"))), (QStringList{"d5", "d1", "d2", "d3", "d4"}));
  // The filter keeps d1, d2, d4 and d6. Ordering on t then drops d4 and sorts Z, a, b.
  EXPECT_EQ(ids(items().whereEqualTo(S("g"), S("x")).orderBy(S("t"))),
            (QStringList{"d6", "d2", "d1"}));
}

// Without orderBy, results come in identifier order, and a limit keeps only the first ones of that
// order.
TEST_P(QueryConformance, LimitAndDefaultOrderByIdentifier) {
  EXPECT_EQ(ids(items()), (QStringList{"d1", "d2", "d3", "d4", "d5", "d6"}));
  EXPECT_EQ(ids(items().limit(2)), (QStringList{"d1", "d2"}));
  // The limit applies after ordering, so it keeps the first two in t order, d3 and d6, not d1 and
  // d2.
  EXPECT_EQ(ids(items().orderBy(S("t")).limit(2)), (QStringList{"d3", "d6"}));
  EXPECT_EQ(ids(items().whereEqualTo(S("g"), S("x")).limit(1)), (QStringList{"d1"}));
  // Identifiers of found documents in code point order: a character above the basic
  // plane after every one of it, a shorter identifier before its extensions.
  const QStringList named = {S("abcdf"), S("zz"), S("\U0001F94B"), S("ab"), S("\uFF21"), S("abcde"), S("é"), S("a")};
  for (const QString& id : named) write(S("named/") + id, {{S("g"), S("x")}});
  EXPECT_EQ(ids(db().collection(S("named")).whereEqualTo(S("g"), S("x"))),
            (QStringList{S("a"), S("ab"), S("abcde"), S("abcdf"), S("zz"), S("é"), S("\uFF21"), S("\U0001F94B")}));
  // A limit of zero is refused when the query is built.
  EXPECT_EQ(codeOf([&] { items().limit(0); }), S("invalid-argument"));
  // A collection that was never written reads as empty rather than failing.
  EXPECT_TRUE(ids(db().collection(S("nothing"))).isEmpty());
}

// Projections as Firestore's query select answers them: only the named fields a
// document has, nested fields inside their maps, every matching document even when
// it has none of them; filters and orderings still look at the whole document.
// Reads made together come back as each read alone, in their order; one read that
// fails fails the group with its error.
TEST_P(QueryConformance, ReadsMadeTogetherAnswerAsEachReadAlone) {
  // Four seeded documents have g == "x". d4 has no t but must still be returned, with an empty
  // projection.
  const store::Query selected = items().whereEqualTo(S("g"), S("x")).select({S("t")});
  // Descending on t with a limit of two gives d5 (É) and then d1 (b).
  const store::Query ordered = items().orderBy(S("t"), Direction::Descending).limit(2);
  const store::DocumentReference present = items().doc(S("d3"));
  const store::DocumentReference absent = items().doc(S("zz"));
  // Query reads and document reads are mixed; result i answers read i, so the order of this list
  // fixes the order of the results.
  std::vector<store::Read> reads{store::readOf(selected), store::readOf(present), store::readOf(ordered),
                                 store::readOf(absent)};
  const std::vector<store::ReadResult> found = testsupport::wait(db().getAll(std::move(reads)));
  ASSERT_EQ(found.size(), 4u);

  // ASSERT_EQ inside the lambda returns only from the lambda, so a size mismatch skips the
  // per-document checks but the test goes on.
  const auto sameDocuments = [](const std::vector<store::DocumentSnapshot>& group,
                                const std::vector<store::DocumentSnapshot>& alone) {
    ASSERT_EQ(group.size(), alone.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
      EXPECT_EQ(group[i].path(), alone[i].path());
      EXPECT_TRUE(Value::storeEquals(Value(group[i].data()), Value(alone[i].data()))) << group[i].id().toStdString();
    }
  };
  {
    SCOPED_TRACE("a filtered projection");
    sameDocuments(found[0].documents, testsupport::wait(selected.get()));
    EXPECT_EQ(found[0].documents.size(), 4u);
  }
  {
    SCOPED_TRACE("an ordered query with a limit");
    sameDocuments(found[2].documents, testsupport::wait(ordered.get()));
  }
  EXPECT_EQ(found[1].document.path(), present.path());
  EXPECT_TRUE(Value::storeEquals(Value(found[1].document.data()), Value(read(present.path()))));
  EXPECT_EQ(found[3].document.path(), absent.path());
  EXPECT_FALSE(found[3].document.exists());
  // A document read leaves the documents list empty, and a query read leaves the single document
  // empty.
  EXPECT_TRUE(found[1].documents.empty() && found[0].document.data().isEmpty());

  // An empty group of reads answers with an empty list and makes no error.
  EXPECT_TRUE(testsupport::wait(db().getAll({})).empty());
  // A filter on a text too long to index is refused, whichever read of the group holds it.
  const store::Query refused = items().whereEqualTo(S("t"), QString(750, u'é'));
  EXPECT_EQ(codeOf([&] {
              // The refused query sits between two valid reads; the whole group must fail with its
              // error.
              std::vector<store::Read> failing{store::readOf(present), store::readOf(refused), store::readOf(ordered)};
              testsupport::wait(db().getAll(std::move(failing)));
            }),
            S("invalid-argument"));
}

// d1 has a as a map holding b and c, d2 has a holding only c, and d3 has a as the number 3.
TEST_P(StoreConformance, SelectReturnsOnlyTheNamedFieldsOfEachDocument) {
  write(S("p/d1"), {{S("a"), Map{{S("b"), 1}, {S("c"), S("x")}}}, {S("n"), 5}, {S("s"), S("t")}});
  write(S("p/d2"), {{S("a"), Map{{S("c"), S("y")}}}, {S("n"), 7}});
  write(S("p/d3"), {{S("a"), 3}});
  const auto p = db().collection(S("p"));
  using Expected = std::vector<std::pair<QString, Map>>;
  struct Case {
    const char* name;
    store::Query query;
    Expected expected;
  };
  // "a.b" on d3 finds nothing because a is a number there, and "zz" exists nowhere. Ordering on n
  // descending drops d3, which has no n.
  const std::vector<Case> cases = {
      {"named fields that exist", p.select({S("n"), S("zz")}),
       Expected{{S("d1"), {{S("n"), 5}}}, {S("d2"), {{S("n"), 7}}}, {S("d3"), {}}}},
      {"no fields", p.select({}), Expected{{S("d1"), {}}, {S("d2"), {}}, {S("d3"), {}}}},
      {"a nested field inside its map", p.select({S("a.b")}),
       Expected{{S("d1"), {{S("a"), Map{{S("b"), 1}}}}}, {S("d2"), {}}, {S("d3"), {}}}},
      {"a map and a field inside it take the whole map", p.select({S("a.b"), S("a")}),
       Expected{{S("d1"), {{S("a"), Map{{S("b"), 1}, {S("c"), S("x")}}}}},
                {S("d2"), {{S("a"), Map{{S("c"), S("y")}}}}},
                {S("d3"), {{S("a"), 3}}}}},
      {"filter on a field not selected", p.whereEqualTo(S("n"), 5.0).select({S("s")}), Expected{{S("d1"), {{S("s"), S("t")}}}}},
      {"ordering on a field not selected", p.orderBy(S("n"), Direction::Descending).select({S("s")}),
       Expected{{S("d2"), {}}, {S("d1"), {{S("s"), S("t")}}}}},
      {"limit", p.select({S("s")}).limit(1), Expected{{S("d1"), {{S("s"), S("t")}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto docs = testsupport::wait(c.query.get());
    ASSERT_EQ(docs.size(), c.expected.size());
    for (std::size_t i = 0; i < docs.size(); ++i) {
      EXPECT_EQ(docs[i].id(), c.expected[i].first);
      EXPECT_TRUE(docs[i].exists());
      // Keys in any order: the cloud store does not keep the written order.
      EXPECT_TRUE(Value::storeEquals(Value(docs[i].data()), Value(c.expected[i].second)))
          << docs[i].id().toStdString() << " has " << docs[i].data().size() << " fields";
    }
  }
  // "a..b" has an empty segment and is refused when select is called.
  EXPECT_EQ(codeOf([&] { p.select({S("a..b")}); }), S("invalid-argument"));
}

// 1 and 1.0 match the same equality filter, but countDistinct counts them as different values.
// Documents that lack every selected field form their own group with empty fields.
TEST_P(StoreConformance, CountDistinctCountsDocumentsByTheirExactValues) {
  const QString longText(2000, u'x');  // too long for the value index
  write(S("c/d1"), {{S("s"), S("a")}, {S("n"), 1}, {S("m"), Map{{S("k"), 1}}}});
  write(S("c/d2"), {{S("s"), S("a")}, {S("n"), 1.0}});
  write(S("c/d3"), {{S("s"), S("b")}, {S("n"), 2}});
  write(S("c/d4"), {{S("n"), 1}});
  write(S("c/d5"), {{S("t"), true}});
  write(S("c/d6"), {{S("s"), S("a")}, {S("n"), 1.5}});
  write(S("c/d7"), {{S("s"), longText}, {S("n"), 1.5}});
  write(S("c/d8"), {{S("s"), longText}, {S("m"), Map{{S("k"), 1}}}});
  write(S("c/d9"), {{S("s"), S("a")}, {S("n"), 1}});
  // One field holding a value of every kind, most of them twice.
  const store::Timestamp moment{1767225600, 123456000};
  const std::vector<Value> kinds{Value(),
                                 false,
                                 true,
                                 3,
                                 moment,
                                 S("é"),
                                 Value::bytes(QByteArray("\0\1", 2)),
                                 Value::reference(S("clubs/c1/students/s1")),
                                 store::GeoPoint{5.35, -4.01},
                                 Array{1},
                                 Map{{S("k"), 1}}};
  // Values at even positions are written twice, once under a and once under b, so their expected
  // count is 2; the others get 1.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    write(S("k/a%1").arg(i), {{S("v"), kinds[i]}});
    if (i % 2 == 0) write(S("k/b%1").arg(i), {{S("v"), kinds[i]}});
  }
  using Expected = std::vector<std::pair<Map, std::int64_t>>;
  Expected everyKind;
  for (std::size_t i = 0; i < kinds.size(); ++i) everyKind.push_back({{{S("v"), kinds[i]}}, i % 2 == 0 ? 2 : 1});

  const auto coll = db().collection(S("c"));
  struct Case {
    const char* name;
    store::Query query;
    Expected expected;
  };
  // For s: d4 and d5 have none, giving 2. "a" is in d1, d2, d6 and d9, giving 4. "b" gives 1, and
  // the long text gives 2. For n: the integer 1 is in d1, d4 and d9, giving 3; 1.0 is only in d2.
  const std::vector<Case> cases = {
      {"one field of every kind, in the store's order of kinds", db().collection(S("k")).select({S("v")}), everyKind},
      {"one field", coll.select({S("s")}),
       Expected{{{}, 2}, {{{S("s"), S("a")}}, 4}, {{{S("s"), S("b")}}, 1}, {{{S("s"), longText}}, 2}}},
      {"one field of numbers, 1 and 1.0 apart", coll.select({S("n")}),
       Expected{{{}, 2},
                {{{S("n"), 1}}, 3},
                {{{S("n"), 2}}, 1},
                {{{S("n"), 1.0}}, 1},
                {{{S("n"), 1.5}}, 2}}},
      {"two fields, 1 and 1.0 apart", coll.select({S("s"), S("n")}),
       Expected{{{}, 1},
                {{{S("n"), 1}}, 1},
                {{{S("s"), S("a")}, {S("n"), 1}}, 2},
                {{{S("s"), S("a")}, {S("n"), 1.0}}, 1},
                {{{S("s"), S("a")}, {S("n"), 1.5}}, 1},
                {{{S("s"), S("b")}, {S("n"), 2}}, 1},
                {{{S("s"), longText}}, 1},
                {{{S("s"), longText}, {S("n"), 1.5}}, 1}}},
      {"a map", coll.select({S("m")}), Expected{{{}, 7}, {{{S("m"), Map{{S("k"), 1}}}}, 2}}},
      {"a field inside a map", coll.select({S("m.k")}), Expected{{{}, 7}, {{{S("m"), Map{{S("k"), 1}}}}, 2}}},
      {"with a filter", coll.whereEqualTo(S("s"), S("a")).select({S("n")}),
       Expected{{{{S("n"), 1}}, 2}, {{{S("n"), 1.0}}, 1}, {{{S("n"), 1.5}}, 1}}},
      {"an empty collection", db().collection(S("none")).select({S("s")}), Expected{}},
  };
  // Groups are compared in the listed order, so the expected lists also fix the order in which
  // groups come back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto counts = testsupport::wait(c.query.countDistinct());
    ASSERT_EQ(counts.size(), c.expected.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      SCOPED_TRACE(i);
      // Exactly the values stored, keys in any order.
      EXPECT_EQ(Value::exactCompare(Value(counts[i].fields), Value(c.expected[i].first)), 0);
      EXPECT_EQ(counts[i].documents, c.expected[i].second);
    }
  }
  // Counting distinct values without a select is refused.
  EXPECT_EQ(codeOf([&] { testsupport::wait(coll.countDistinct()); }), S("invalid-argument"));
}

TEST_P(StoreConformance, FiltersOnLongTextsNestedFieldsAndCompositeValues) {
  // 749 two-byte letters: one byte short of the longest text a filter may hold.
  const QString longText(749, u'é');
  // 750 two-byte letters are refused as a filter value before any document is written.
  EXPECT_EQ(codeOf([&] { ids(db().collection(S("c")).whereEqualTo(S("t"), longText + u'é')); }),
            S("invalid-argument"));
  write(S("c/a"), {{S("t"), longText}, {S("m"), Map{{S("k"), 7}}},
                                {S("arr"), Array{1, 2}}});
  // This text is one byte longer than longText and is written without trouble; the length limit
  // applies to filter values.
  write(S("c/b"), {{S("t"), longText + u'x'}, {S("m"), Map{{S("k"), 8}}},
                                {S("arr"), Array{2, 1}}});
  auto c = db().collection(S("c"));
  EXPECT_EQ(ids(c.whereEqualTo(S("t"), longText)), (QStringList{"a"}));
  // The stored 8 is an integer, and the nested field path matches the double 8.0 by value.
  EXPECT_EQ(ids(c.whereEqualTo(S("m.k"), 8.0)), (QStringList{"b"}));
  // Arrays compare in order with numbers by value: [1, 2.0] matches a's [1, 2] but not b's [2, 1].
  EXPECT_EQ(ids(c.whereEqualTo(S("arr"), Array{1, 2.0})), (QStringList{"a"}));
  EXPECT_EQ(ids(c.whereEqualTo(S("m"), Map{{S("k"), 7}})), (QStringList{"a"}));
  EXPECT_EQ(ids(c.orderBy(S("m.k"), Direction::Descending)), (QStringList{"b", "a"}));
}

// The server timestamp is set by the store and goes after the written values, even though it comes
// first in the written map.
TEST_P(StoreConformance, ServerTimestampIsSetByTheStore) {
  const auto before = store::Timestamp::now();
  write(S("counters/students"),
        {{S("updatedAt"), Value::serverTimestamp()}, {S("lastNumber"), 1}}, true);
  const Map counter = read(S("counters/students"));
  EXPECT_EQ(counter.keys(), (std::vector<QString>{S("lastNumber"), S("updatedAt")}))
      << "a server timestamp is set after the written values";
  const Value stamped = counter.value(S("updatedAt"));
  ASSERT_EQ(stamped.kind(), Value::Kind::Timestamp);
  // A one-second margin on each side leaves room for a store clock that differs slightly from the
  // test clock.
  EXPECT_GE(stamped.toTimestamp().toMicroseconds(), before.toMicroseconds() - 1000000);
  EXPECT_LE(stamped.toTimestamp().toMicroseconds(), store::Timestamp::now().toMicroseconds() + 1000000);
  // A server timestamp may not be used as a filter value.
  EXPECT_EQ(codeOf([&] { db().collection(S("x")).whereEqualTo(S("a"), Value::serverTimestamp()); }),
            S("invalid-argument"));
}

// The failing update of b/missing must undo the two sets before it: b/new stays absent and b/keep
// keeps 1.
TEST_P(StoreConformance, BatchIsAllOrNothing) {
  write(S("b/keep"), {{S("v"), 1}});
  auto batch = db().batch();
  batch.set(db().doc(S("b/new")), {{S("v"), 2}});
  batch.set(db().doc(S("b/keep")), {{S("v"), 3}});
  batch.update(db().doc(S("b/missing")), {{S("v"), 4}});
  EXPECT_EQ(codeOf([&] { testsupport::wait(batch.commit()); }), S("not-found"));
  EXPECT_FALSE(testsupport::wait(db().doc(S("b/new")).get()).exists());
  EXPECT_EQ(read(S("b/keep")).value(S("v")), Value(1));
  EXPECT_TRUE(ids(db().collection(S("b")).whereEqualTo(S("v"), 2)).isEmpty())
      << "the index is rolled back with the documents";

  // Operations on the same document apply in order, so the merge adds w to the v just set.
  auto ok = db().batch();
  ok.set(db().doc(S("b/new")), {{S("v"), 2}});
  ok.set(db().doc(S("b/new")), {{S("w"), 5}}, {.merge = true});
  ok.remove(db().doc(S("b/keep")));
  testsupport::wait(ok.commit());
  EXPECT_EQ(read(S("b/new")), (Map{{S("v"), 2}, {S("w"), 5}}));
  EXPECT_FALSE(testsupport::wait(db().doc(S("b/keep")).get()).exists());
  // A batch that has already been committed cannot be committed again.
  EXPECT_EQ(codeOf([&] { testsupport::wait(ok.commit()); }), S("failed-precondition"));
  EXPECT_NO_THROW(testsupport::wait(db().batch().commit())) << "an empty batch commits";
}

// db and path are taken by value, so they are copied into the coroutine frame and stay alive
// across co_await. runs counts every run of the body, including reruns.
QCoro::Task<int> increment(store::DocumentStore db, QString path, int* runs, bool pause = false) {
  // The body is a local of this coroutine, so the lambda and its captures outlive each run that
  // runTransaction makes.
  const std::function<QCoro::Task<int>(store::Transaction&)> body =
      [db, path, runs, pause](store::Transaction& tx) -> QCoro::Task<int> {
    ++*runs;
    auto snap = co_await tx.get(db.doc(path));
    // Give the other transactions a chance to read the same value.
    if (pause) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    // A null n counts as 0, so a counter that does not exist yet yields 1, as the first call
    // expects.
    const int next = static_cast<int>(snap.get(S("n")).isNull() ? 0 : snap.get(S("n")).toInteger()) + 1;
    tx.set(db.doc(path), {{S("n"), next}}, {.merge = true});
    co_return next;
  };
  co_return co_await db.runTransaction<int>(body);
}

// Two increments in a row give 1 then 2. runs == 2 shows that neither body was run again without
// contention.
TEST_P(StoreConformance, TransactionReadsThenWrites) {
  int runs = 0;
  EXPECT_EQ(testsupport::wait(increment(db(), S("t/counter"), &runs)), 1);
  EXPECT_EQ(testsupport::wait(increment(db(), S("t/counter"), &runs)), 2);
  EXPECT_EQ(runs, 2);

  // A read after a write inside one transaction is refused, and the write made before the read is
  // not committed.
  const std::function<QCoro::Task<int>(store::Transaction&)> readAfterWrite =
      [this](store::Transaction& tx) -> QCoro::Task<int> {
    tx.set(db().doc(S("t/a")), {{S("x"), 1}});
    co_await tx.get(db().doc(S("t/b")));
    co_return 0;
  };
  EXPECT_EQ(codeOf([&] { testsupport::wait(db().runTransaction<int>(readAfterWrite)); }), S("invalid-argument"));
  EXPECT_FALSE(testsupport::wait(db().doc(S("t/a")).get()).exists());
}

// The first run reads 10, then another client writes 100, so the commit loses. The second run
// reads 100 and writes 101.
TEST_P(StoreConformance, TransactionRacingAnotherWriterIsRunAgain) {
  store::DocumentStore other = m_harness->otherClient();
  write(S("t/counter"), {{S("n"), 10}});
  int runs = 0;
  const std::function<QCoro::Task<int>(store::Transaction&)> body =
      [this, &runs, other](store::Transaction& tx) -> QCoro::Task<int> {
    ++runs;
    auto snap = co_await tx.get(db().doc(S("t/counter")));
    const auto n = snap.get(S("n")).toInteger();
    // The first attempt loses a race against a write from another machine.
    // (Maps are built before co_await: GCC 12 mishandles braced lists inside it.)
    const Map raced{{S("n"), 100}};
    if (runs == 1) co_await other.doc(S("t/counter")).set(raced);
    tx.set(db().doc(S("t/counter")), {{S("n"), n + 1}});
    co_return static_cast<int>(n + 1);
  };
  EXPECT_EQ(testsupport::wait(db().runTransaction<int>(body)), 101);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(read(S("t/counter")).value(S("n")), Value(101));

  // A document that keeps changing under the transaction ends in `aborted`.
  int attempts = 0;
  // Every run is overtaken by another write, so the transaction gives up after
  // kMaxTransactionAttempts with "aborted".
  const std::function<QCoro::Task<int>(store::Transaction&)> alwaysLoses =
      [this, &attempts, other](store::Transaction& tx) -> QCoro::Task<int> {
    ++attempts;
    co_await tx.get(db().doc(S("t/hot")));
    const Map bumped{{S("n"), attempts}};
    co_await other.doc(S("t/hot")).set(bumped);
    tx.set(db().doc(S("t/hot")), {{S("n"), -1}});
    co_return 0;
  };
  EXPECT_EQ(codeOf([&] { testsupport::wait(db().runTransaction<int>(alwaysLoses)); }), S("aborted"));
  EXPECT_EQ(attempts, store::DocumentStore::kMaxTransactionAttempts);
  // The transaction's -1 is never committed; the last value comes from the other client on the
  // final attempt.
  EXPECT_EQ(read(S("t/hot")).value(S("n")), Value(attempts));
}

// Updating a missing document fails with not-found and is not run again, whether or not the
// transaction read the document first.
TEST_P(StoreConformance, TransactionUpdatingAMissingDocumentIsNotFoundAtOnce) {
  // Read as missing, then updated; and updated without a read.
  for (const bool readFirst : {true, false}) {
    int runs = 0;
    const std::function<QCoro::Task<int>(store::Transaction&)> body =
        [this, &runs, readFirst](store::Transaction& tx) -> QCoro::Task<int> {
      ++runs;
      if (readFirst) co_await tx.get(db().doc(S("t/missing")));
      const Map change{{S("n"), 1}};
      tx.update(db().doc(S("t/missing")), change);
      co_return 0;
    };
    EXPECT_EQ(codeOf([&] { testsupport::wait(db().runTransaction<int>(body)); }), S("not-found")) << readFirst;
    EXPECT_EQ(runs, 1) << "no race to run again; read first: " << readFirst;
    EXPECT_FALSE(testsupport::wait(db().doc(S("t/missing")).get()).exists());
  }
}

// Drawn numbers must be exactly 1 to 4: a duplicate or a skipped value changes the set.
TEST_P(StoreConformance, TwoClientsDrawingFromOneCounterNeverShareANumber) {
  store::DocumentStore other = m_harness->otherClient();
  std::vector<int> drawn;
  int runs = 0;
  // Four transactions on two clients read the same value before any writes; each
  // round lets at least one through, so all fit in the attempts allowed.
  std::vector<QCoro::Task<int>> tasks;
  // Odd indices use the other client, so transactions 1 and 3 run on a second connection.
  for (int i = 0; i < 4; ++i) tasks.push_back(increment(i % 2 ? other : db(), S("t/shared"), &runs, true));
  for (auto& t : tasks) drawn.push_back(testsupport::wait(t));
  std::set<int> unique(drawn.begin(), drawn.end());
  EXPECT_EQ(unique, (std::set<int>{1, 2, 3, 4}));
  // More than four runs shows that some transactions really were run again after a conflict.
  EXPECT_GT(runs, 4) << "the transactions really contended";
  EXPECT_EQ(read(S("t/shared")).value(S("n")), Value(4));
}

// Both suites run over the same implementations, and each test name carries the back end's name.
INSTANTIATE_TEST_SUITE_P(Backends, StoreConformance, ::testing::ValuesIn(testsupport::conformanceImplementations()),
                         [](const auto& info) { return info.param.name.toStdString(); });
// QueryConformance is a separate parameterized fixture, so it needs its own instantiation to run
// at all.
INSTANTIATE_TEST_SUITE_P(Backends, QueryConformance, ::testing::ValuesIn(testsupport::conformanceImplementations()),
                         [](const auto& info) { return info.param.name.toStdString(); });

}  // namespace
