/*
 * Checks the store's value layer and its embedded codec against expected results.
 * compareCodePoints is compared with a reference built from UCS-4 lists. Value::compare must give
 * a strict order across kinds, and storeEquals is contrasted with exact ==. Map is tested for
 * insertion order, copy independence, removal and moves. encodeMap output is fed back through
 * decodeMap and decodeFields, where every truncation or damaged byte must throw
 * std::runtime_error.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "platform/store/embedded/value_codec.h"
#include "platform/store/value.h"

namespace {

using store::Array;
using store::Map;
using store::Value;

// Texts compare by code point wherever they first differ: in the first units, deep
// inside a long shared beginning, on either side of a run of four units, or where a
// character beyond the basic plane (two surrogates, below U+E000 as units) meets one
// of the highest of the plane; a text that begins another comes first.
TEST(StoreValue, TextsCompareByCodePointWhereverTheyDiffer) {
  // The long common beginning puts each difference deep in the text; "10" against "9" shows digits
  // compare by code point, not by number.
  const QString shared = QStringLiteral("M0000000000000000421_17356");
  // This character is two surrogate units, both below U+E000, so unit-wise order would put it
  // under U+E000 and U+FFFF while code-point order puts it above them.
  const QString beyond = QString::fromUcs4(U"\U0001F600");
  std::vector<QString> texts{QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abcd"),
                             QStringLiteral("abce"), QStringLiteral("abcde"), QStringLiteral("abcdefgh"),
                             QStringLiteral("abcdefgi"), QStringLiteral("abcdefghi")};
  for (const QString& tail : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("9")})
    texts.push_back(shared + tail);
  // Each cut length places the first difference at the start or near the fourth and eighth units.
  for (int at : {0, 3, 4, 5, 7, 8, 9}) {
    const QString head = QStringLiteral("abcdefghij").left(at);
    texts.push_back(head + QChar(0xFFFF) + QStringLiteral("z"));
    texts.push_back(head + beyond + QStringLiteral("a"));
    // No tail here, so this text can also be a prefix of a longer one built from the same head.
    texts.push_back(head + QChar(0xE000));
    texts.push_back(head + QStringLiteral("bawxyz"));
    texts.push_back(head + QStringLiteral("abwxyz"));
  }
  // Reference order returns exactly -1, 0 or 1, so compareCodePoints must return those values, not
  // just the right sign.
  const auto byCodePoints = [](const QString& a, const QString& b) {
    const QList<uint> x = a.toUcs4(), y = b.toUcs4();
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
    return x == y ? 0 : 1;
  };
  // Every pair is checked in both directions, including each text against itself.
  for (const QString& a : texts) {
    for (const QString& b : texts)
      EXPECT_EQ(store::compareCodePoints(a, b), byCodePoints(a, b)) << a.toStdString() << " / " << b.toStdString();
  }
}

TEST(StoreValue, OrderFollowsKindThenValue) {
  // Each value sorts strictly before the next one.
  const std::vector<Value> ascending = {
      Value(),
      false,
      true,
      std::nan(""),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<std::int64_t>::min(),
      -1.5,
      0,
      0.5,
      1,
      std::int64_t(9007199254740993),  // 2^53 + 1: above the nearest double
      9007199254740994.0,
      store::Timestamp{0, 1},
      QStringLiteral(""),
      QStringLiteral("A"),
      QStringLiteral("Z"),
      QStringLiteral("a"),
      QStringLiteral("É"),
      QString::fromUtf16(u"\uFFFD"),
      QString::fromUtf16(u"\U0001F94B"),  // above the basic plane, although its code units are lower
      Value::bytes(QByteArray("a")),
      Value::reference(QStringLiteral("a/b")),
      Value::reference(QStringLiteral("a/b/c/d")),
      store::GeoPoint{1, 2},
      Array{},
      Array{1},
      Array{1, 2},
      Map{},
      Map{{QStringLiteral("a"), 1}},
  };
  // Only neighbours are compared, in both directions; the whole chain then gives the order. For
  // example, 2^53+1 as an integer must sort below the double 2^53+2, which needs exact comparison
  // across numeric kinds.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(Value::compare(ascending[i], ascending[i + 1]), 0) << "at " << i;
    EXPECT_GT(Value::compare(ascending[i + 1], ascending[i]), 0) << "at " << i;
  }
}

TEST(StoreValue, StoreEqualityAndExactEqualityDiffer) {
  // Loose store equality matches 1 with 1.0, while exact == also compares the kind.
  EXPECT_TRUE(Value::storeEquals(1, 1.0));
  EXPECT_FALSE(Value(1) == Value(1.0));
  // Under storeEquals, NaN equals NaN.
  EXPECT_TRUE(Value::storeEquals(std::nan(""), std::nan("")));
  EXPECT_FALSE(Value::storeEquals(QStringLiteral("1"), 1));
  // Maps match regardless of key order, and their values match loosely (2 with 2.0).
  EXPECT_TRUE(Value::storeEquals(Map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}},
                                 Map{{QStringLiteral("b"), 2.0}, {QStringLiteral("a"), 1}}));
  EXPECT_FALSE(Value::storeEquals(Array{1, 2}, Array{2, 1}));
  // As a double, 2^53+1 would round to 2^53, so equality must not convert the integer.
  EXPECT_FALSE(Value::storeEquals(std::int64_t(9007199254740993), 9007199254740992.0)) << "no rounding through double";
}

TEST(StoreValue, MapKeepsFirstWriteOrder) {
  Map m;
  m.insert(QStringLiteral("b"), 1);
  m.insert(QStringLiteral("a"), 2);
  // Re-inserting "b" replaces its value but keeps its first position, so keys stay b, a and "b"
  // reads 3.
  m.insert(QStringLiteral("b"), 3);
  EXPECT_EQ(m.keys(), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(m.value(QStringLiteral("b")), Value(3));
  // A missing key reads as a null Value.
  EXPECT_TRUE(m.value(QStringLiteral("missing")).isNull());
  EXPECT_TRUE(m.remove(QStringLiteral("b")));
  EXPECT_EQ(m.size(), 1u);
}

// Copies share their entries: every way of writing one copy leaves the others as
// they were, nested maps included.
TEST(StoreValue, MapCopiesAreIndependentOnceWritten) {
  const Map original{{QStringLiteral("a"), 1}, {QStringLiteral("b"), Map{{QStringLiteral("c"), QStringLiteral("x")}}}};
  struct Case {
    const char* name;
    std::function<void(Map&)> write;
  };
  const std::vector<Case> cases = {
      {"insert new", [](Map& m) { m.insert(QStringLiteral("z"), 9); }},
      {"insert existing", [](Map& m) { m.insert(QStringLiteral("a"), 2); }},
      {"append", [](Map& m) { m.append(QStringLiteral("z"), 9); }},
      {"find", [](Map& m) { *m.find(QStringLiteral("a")) = 3; }},
      {"valueAt", [](Map& m) { m.valueAt(0) = 4; }},
      {"nested", [](Map& m) { m.find(QStringLiteral("b"))->toMap().insert(QStringLiteral("c"), QStringLiteral("y")); }},
      {"remove", [](Map& m) { m.remove(QStringLiteral("a")); }},
      {"clear", [](Map& m) { m.clear(); }},
      {"reserve then append", [](Map& m) { m.reserve(10); m.append(QStringLiteral("z"), 9); }},
      {"assigned", [](Map& m) { m = Map{{QStringLiteral("q"), 1}}; }},
  };
  // Each case makes two copies of the original, writes one, then checks that the other copy and
  // the original, including the nested map, are unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map copy = original;
    Map other = copy;
    EXPECT_EQ(copy, original);
    c.write(copy);
    // Confirms the write really changed the copy, so an unchanged result cannot pass by accident.
    EXPECT_NE(copy, original);
    EXPECT_EQ(other, original);
    EXPECT_EQ(original.size(), 2u);
    EXPECT_EQ(original.value(QStringLiteral("a")), Value(1));
    EXPECT_EQ(original.value(QStringLiteral("b")).toMap().value(QStringLiteral("c")), Value(QStringLiteral("x")));
  }
}

TEST(StoreValue, MapGrowsRemovesAndMovesWithoutLosingEntries) {
  Map m;
  EXPECT_TRUE(m.isEmpty());
  for (int i = 0; i < 100; ++i) m.append(QString::number(i), i);
  ASSERT_EQ(m.size(), 100u);
  // Removal keeps order: after dropping "0" and "50", keys "1".."49" fill indexes 0..48, so index
  // 49 holds "51" and the last index, 97, holds 99.
  EXPECT_TRUE(m.remove(QStringLiteral("0")));
  EXPECT_TRUE(m.remove(QStringLiteral("50")));
  // Removing a key already gone returns false and changes nothing.
  EXPECT_FALSE(m.remove(QStringLiteral("50")));
  ASSERT_EQ(m.size(), 98u);
  EXPECT_EQ(m.keyAt(0), QStringLiteral("1"));
  EXPECT_EQ(m.keyAt(49), QStringLiteral("51"));
  EXPECT_EQ(m.valueAt(97), Value(99));
  Map moved = std::move(m);
  EXPECT_EQ(moved.size(), 98u);
  EXPECT_TRUE(m.isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from map is empty
  m = moved;
  // Self move-assignment must leave the map intact, as the next check shows.
  moved = std::move(moved);
  EXPECT_EQ(m, moved);
  EXPECT_EQ(Map(), Map{});
}

TEST(StoreValue, CodecRefusesDamagedBytes) {
  const QByteArray good = store::embedded::encodeMap({{QStringLiteral("k"), QStringLiteral("value")}});
  EXPECT_EQ(store::embedded::decodeMap(good).value(QStringLiteral("k")), Value(QStringLiteral("value")));
  // Every strict prefix, the empty one included, must be refused.
  for (qsizetype cut = 0; cut < good.size(); ++cut) {
    EXPECT_THROW(store::embedded::decodeMap(good.left(cut)), std::runtime_error) << cut;
  }
  // Bytes left over after a complete map are also an error.
  EXPECT_THROW(store::embedded::decodeMap(good + 'x'), std::runtime_error);
  QByteArray badTag = good;
  // The byte seven from the end is overwritten with 0x7f; decoding must throw rather than accept
  // it.
  badTag[badTag.size() - 7] = char(0x7f);
  EXPECT_THROW(store::embedded::decodeMap(badTag), std::runtime_error);
}

// A projection steps over the fields it does not need, of every kind, and reads
// the ones it needs exactly as a whole decoding does.
TEST(StoreValue, CodecDecodesOnlySelectedFields) {
  using store::embedded::FieldSelection;
  // Every kind appears, with nested arrays and maps before the final field, so reaching "last"
  // means stepping over each of them.
  const Map doc{{QStringLiteral("null"), Value()},
                {QStringLiteral("bool"), true},
                {QStringLiteral("int"), -7},
                {QStringLiteral("double"), 0.5},
                {QStringLiteral("time"), store::Timestamp{1700000000, 5}},
                {QStringLiteral("text"), QStringLiteral("élève")},
                {QStringLiteral("bytes"), Value::bytes(QByteArray("\0\1", 2))},
                {QStringLiteral("ref"), Value::reference(QStringLiteral("clubs/c1"))},
                {QStringLiteral("geo"), store::GeoPoint{1.5, -2}},
                {QStringLiteral("array"), store::Array{1, Map{{QStringLiteral("x"), 1}}}},
                {QStringLiteral("map"), Map{{QStringLiteral("k"), Map{{QStringLiteral("deep"), 1}}}, {QStringLiteral("j"), 2}}},
                {QStringLiteral("last"), QStringLiteral("kept")}};
  const QByteArray bytes = store::embedded::encodeMap(doc);
  store::embedded::KeyCache keys;
  // Selections cover a trailing field, a nested path with a top-level field, an absent field, a
  // path into a non-map ("int.x") and an empty selection.
  const std::vector<std::vector<QString>> selections = {
      {QStringLiteral("last")},
      {QStringLiteral("map.k.deep"), QStringLiteral("int")},
      {QStringLiteral("text"), QStringLiteral("map.j"), QStringLiteral("absent"), QStringLiteral("int.x")},
      {},
  };
  for (const auto& fields : selections) {
    const FieldSelection selection(fields);
    // A projected decode must equal FieldSelection::project applied to the fully decoded document.
    EXPECT_EQ(store::embedded::decodeFields(bytes.constData(), bytes.size(), selection, &keys), selection.project(doc))
        << fields.size();
  }
  EXPECT_EQ(store::embedded::decodeFields(bytes.constData(), bytes.size(), FieldSelection({QStringLiteral("last")}), &keys),
            (Map{{QStringLiteral("last"), QStringLiteral("kept")}}));
  // Reusing the KeyCache that the projected decodes filled must not change a full decode.
  EXPECT_EQ(store::embedded::decodeMap(bytes.constData(), bytes.size(), &keys), doc) << "shared keys decode the same";
  // Even cuts after the "int" field must throw, so decodeFields checks the whole buffer instead of
  // stopping once its field is found.
  for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_THROW(store::embedded::decodeFields(bytes.constData(), cut, FieldSelection({QStringLiteral("int")}), &keys),
                 std::runtime_error)
        << cut;
  }
}

}  // namespace
