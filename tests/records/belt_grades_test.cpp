/*
 * Tests the pure helpers for belt grades, ages, dates and member order. Grade tests check the
 * eleven colour grades and their kup, the two spellings of Dan levels, the list items of the
 * member form and what each item selects, and how grade labels are built and sorted. Age tests
 * cover birthdays, leap days and future births, and the minor and adult split. Member tests check
 * the display date form, the order of names by lower-cased UTF-16 code units, and the filter for
 * active members.
 */
#include <gtest/gtest.h>

#include "models/belt_grades.h"

using namespace models;

namespace {
QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Builds a member from UTF-16 literals so that accented and non-BMP names reach the comparisons
// exactly as written.
Student named(const char16_t* first, const char16_t* last, bool active = true) {
  Student s;
  s.firstName = QString::fromUtf16(first);
  s.lastName = QString::fromUtf16(last);
  s.active = active;
  return s;
}

QStringList fullNames(const std::vector<Student>& members) {
  QStringList names;
  for (const Student& s : members) names << s.fullName();
  return names;
}
}  // namespace

// An unknown grade, or a known one in the wrong case, falls back to "10e KUP" in keupForGrade,
// while kupOfGrade reports it as absent.
TEST(BeltGrades, ElevenGradesWithTheirKup) {
  const QStringList expected{"Blanche", "Blanche-Jaune", "Jaune", "Jaune-Verte", "Verte", "Verte-Bleue",
                             "Bleue", "Bleue-Rouge", "Rouge", "Rouge-Noire", "Noire"};
  EXPECT_EQ(colourGrades(), expected);
  ASSERT_EQ(kupByGrade().size(), 11u);
  EXPECT_EQ(kupByGrade().front().second, QStringLiteral("10e KUP"));
  EXPECT_EQ(keupForGrade("Rouge"), QStringLiteral("2e KUP"));
  EXPECT_EQ(keupForGrade("Rouge-Noire"), QStringLiteral("1er KUP"));
  EXPECT_EQ(keupForGrade("Noire"), QStringLiteral("1er KUP"));
  EXPECT_EQ(keupForGrade("Orange"), QStringLiteral("10e KUP"));
  EXPECT_EQ(keupForGrade("rouge"), QStringLiteral("10e KUP"));  // compared exactly
  EXPECT_EQ(kupOfGrade("Orange"), std::nullopt);
}

// The member form spells the Dan as "1er Dan"; a promotion stores a bare number and displays it as
// "1er DAN".
TEST(BeltGrades, TheTwoDanForms) {
  EXPECT_EQ(danLevels().size(), 10);
  EXPECT_EQ(danLevels().front(), QStringLiteral("1er Dan"));
  EXPECT_EQ(danLevels().at(1), QStringLiteral("2e Dan"));
  EXPECT_EQ(danLevels().back(), QStringLiteral("10e Dan"));
  EXPECT_EQ(promotionDanValues(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(promotionDanText("1"), QStringLiteral("1er DAN"));
  EXPECT_EQ(promotionDanText("10"), QStringLiteral("10e DAN"));
}

TEST(BeltGrades, MemberFormList) {
  const auto& items = memberFormGradeItems();
  // Twenty-one items: the eleven colour grades, then the ten Dan levels.
  ASSERT_EQ(items.size(), 21u);
  EXPECT_EQ(items[0].text, QString::fromUtf16(u"Blanche \u2192 10e KUP"));
  EXPECT_EQ(items[0].value, QStringLiteral("Blanche"));
  EXPECT_EQ(items[9].text, QString::fromUtf16(u"Rouge-Noire \u2192 1er KUP"));
  EXPECT_EQ(items[10].text, QString::fromUtf16(u"Noire \u2192 choisir le Dan"));
  EXPECT_EQ(items[10].value, QStringLiteral("Noire"));
  EXPECT_EQ(items[11].text, QStringLiteral("1er Dan"));
  EXPECT_EQ(items[20].value, QStringLiteral("10e Dan"));

  // Choosing a Dan item selects the Noire grade with an empty kup and the Dan text; choosing Noire
  // itself gives 1er KUP and no Dan.
  const struct {
    const char* value;
    GradeChoice expected;
  } choices[] = {
      {"5e Dan", {"Noire", "", QStringLiteral("5e Dan")}},
      {"Noire", {"Noire", "1er KUP", std::nullopt}},
      {"Rouge", {"Rouge", "2e KUP", std::nullopt}},
      {"Blanche", {"Blanche", "10e KUP", std::nullopt}},
  };
  for (const auto& c : choices) EXPECT_EQ(memberFormChoice(c.value), c.expected) << c.value;
}

// A Dan passed with any grade other than Noire is dropped.
TEST(BeltGrades, PromotionChoiceKeepsTheDanForBlackBeltsOnly) {
  EXPECT_EQ(promotionChoice("Noire", QStringLiteral("3")), (GradeChoice{"Noire", "1er KUP", QStringLiteral("3")}));
  EXPECT_EQ(promotionChoice("Noire", std::nullopt), (GradeChoice{"Noire", "1er KUP", std::nullopt}));
  EXPECT_EQ(promotionChoice("Verte", QStringLiteral("3")), (GradeChoice{"Verte", "6e KUP", std::nullopt}));
}

// The " — <dan> DAN" suffix appears only for the exact grade "Noire" with a Dan that is not blank;
// the Dan is not trimmed, and a Dan of only spaces, a no-break space included, counts as blank.
TEST(BeltGrades, GradeLabel) {
  const struct {
    const char* grade;
    std::optional<QString> dan;
    const char16_t* label;
  } cases[] = {
      {"Noire", QStringLiteral("3"), u"Noire \u2014 3 DAN"},
      {"Noire", QStringLiteral("3e Dan"), u"Noire \u2014 3e Dan DAN"},
      {"Noire", QStringLiteral(" 3"), u"Noire \u2014  3 DAN"},  // the Dan as stored
      {"Noire", std::nullopt, u"Noire"},
      {"Noire", QString::fromUtf16(u" \u00A0"), u"Noire"},
      {"noire", QStringLiteral("2"), u"noire"},
      {"Rouge", QStringLiteral("2"), u"Rouge"},
  };
  for (const auto& c : cases) EXPECT_EQ(gradeLabel(c.grade, c.dan), QString::fromUtf16(c.label)) << c.grade;
}

// Known grades sort in belt order, then "Grade non renseigné", then unknown labels such as Orange.
TEST(BeltGrades, GradeGroupOrder) {
  QStringList labels{"Verte", "Orange", "Blanche", QString::fromUtf8("Grade non renseigné")};
  std::sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) { return compareGradeLabels(a, b) < 0; });
  EXPECT_EQ(labels, (QStringList{"Blanche", "Verte", QString::fromUtf8("Grade non renseigné"), "Orange"}));
  EXPECT_EQ(compareGradeLabels("Noire", "Noire"), 0);
  // "Autre" is not a known grade, so it sorts after Noire.
  EXPECT_LT(compareGradeLabels("Noire", "Autre"), 0);
  // Unknown labels are compared in lower case: "abc" comes before "abd".
  EXPECT_LT(compareGradeLabels("abc", "ABD"), 0);  // lower-case comparison
}

// The age goes up only on the birthday itself. A leap-day birth turns a year older on the first of
// March in other years. A future birth gives a negative age, which calculateAgeAtLeastZero clamps
// to zero.
TEST(MemberAges, AroundBirthdays) {
  const struct {
    QDate birth;
    QDate today;
    std::int64_t age;
  } cases[] = {
      {d(2010, 6, 15), d(2026, 6, 14), 15},
      {d(2010, 6, 15), d(2026, 6, 15), 16},
      {d(2010, 6, 15), d(2026, 5, 31), 15},
      {d(2012, 2, 29), d(2026, 2, 28), 13},
      {d(2012, 2, 29), d(2026, 3, 1), 14},
      {d(2012, 2, 29), d(2024, 2, 29), 12},
      {d(2025, 6, 16), d(2026, 6, 15), 0},  // one year ago tomorrow
      {d(2026, 6, 16), d(2026, 6, 15), -1},  // not born yet
      {d(2030, 1, 1), d(2026, 6, 15), -4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calculateAge(c.birth, c.today), c.age) << c.birth.toString().toStdString();
    EXPECT_EQ(calculateAgeAtLeastZero(c.birth, c.today), std::max<std::int64_t>(0, c.age));
  }
}

// The split is at 18. An absent age is neither minor nor adult.
TEST(MemberAges, MinorsAndAdults) {
  EXPECT_TRUE(isMinor(std::int64_t{17}));
  EXPECT_FALSE(isAdult(std::int64_t{17}));
  EXPECT_FALSE(isMinor(std::int64_t{18}));
  EXPECT_TRUE(isAdult(std::int64_t{18}));
  EXPECT_TRUE(isMinor(std::int64_t{-1}));  // a future birth date files under the minors

  // The member form knows no age until a birth date is chosen.
  EXPECT_EQ(calculatedAge(std::nullopt), std::nullopt);
  EXPECT_FALSE(isMinor(std::optional<std::int64_t>{}));
  EXPECT_FALSE(isAdult(std::optional<std::int64_t>{}));
  EXPECT_EQ(calculatedAge(d(2008, 6, 15), d(2026, 6, 15)), 18);
  EXPECT_TRUE(isAdult(calculatedAge(d(2008, 6, 15), d(2026, 6, 15))));
  EXPECT_TRUE(isMinor(calculatedAge(d(2008, 6, 16), d(2026, 6, 15))));

  // "an" is used for 0, 1 and -1, and "ans" from 2 on.
  EXPECT_EQ(listAgeText(0), QStringLiteral("0 an"));
  EXPECT_EQ(listAgeText(1), QStringLiteral("1 an"));
  EXPECT_EQ(listAgeText(2), QStringLiteral("2 ans"));
  EXPECT_EQ(listAgeText(-1), QStringLiteral("-1 an"));
}

TEST(MemberDates, DayMonthYear) {
  // Day and month are padded to two digits but the year is not, hence "31/12/999".
  EXPECT_EQ(formatDate(d(2026, 3, 5)), QStringLiteral("05/03/2026"));
  EXPECT_EQ(formatDate(d(2026, 1, 1)), QStringLiteral("01/01/2026"));
  EXPECT_EQ(formatDate(d(999, 12, 31)), QStringLiteral("31/12/999"));
  // A date-time shows only its date part.
  EXPECT_EQ(formatDate(*LocalDateTime::parse("2026-03-05T23:59:59.999")), QStringLiteral("05/03/2026"));
}

// Names are compared as lower-cased full names, code unit by code unit. "é" is U+00E9, above "z",
// so Émile sorts last. An empty first name leaves just "Mbaye", which sorts under "m".
TEST(MemberOrder, LowerCaseFullNamesByCodeUnit) {
  std::vector<Student> members{
      named(u"\u00C9mile", u"Sow"),  // É
      named(u"Emile", u"Sow"),
      named(u"zo\u00E9", u"Ba"),
      named(u"Awa", u"Diop"),
      named(u"awa", u"Ba"),
      named(u"", u"Mbaye"),
  };
  sortMembers(members);
  EXPECT_EQ(fullNames(members), (QStringList{"awa Ba", "Awa Diop", "Emile Sow", "Mbaye", QString::fromUtf16(u"zo\u00E9 Ba"),
                                             QString::fromUtf16(u"\u00C9mile Sow")}));
  EXPECT_LT(compareMembers(named(u"Emile", u""), named(u"\u00C9mile", u"")), 0);
  // Comparison ignores case entirely.
  EXPECT_EQ(compareMembers(named(u"AWA", u"BA"), named(u"awa", u"ba")), 0);
  // Code units, not code points: a surrogate pair (U+1F600) sorts before U+FF21.
  EXPECT_LT(compareMembers(named(u"\U0001F600", u""), named(u"\uFF21", u"")), 0);
}

// Inactive members are dropped and the others keep their order.
TEST(MemberOrder, ActiveMembersOnly) {
  const std::vector<Student> kept =
      activeMembers({named(u"A", u"1"), named(u"B", u"2", false), named(u"C", u"3"), named(u"D", u"4", false)});
  EXPECT_EQ(fullNames(kept), (QStringList{"A 1", "C 3"}));
}
