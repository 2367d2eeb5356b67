/*
 * Checks the models::text helpers. trimmed strips leading and trailing white space of many Unicode
 * kinds, keeps inner runs, and leaves zero-width space in place. isBlank holds for a null string
 * and for one made only of such blanks. lowerCased lowers accented Latin capitals.
 */
#include <gtest/gtest.h>

#include "models/text_rules.h"

using models::text::isBlank;
using models::text::lowerCased;
using models::text::trimmed;

TEST(TextRules, TrimsEveryUnicodeBlank) {
  struct Case {
    const char16_t* input;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"  Club  ", u"Club"},
      {u"\u00A0Club\u00A0", u"Club"},          // no-break space
      {u"\u2007\u202FClub\u3000", u"Club"},    // figure, narrow no-break, ideographic
      {u"\uFEFFClub\u2028", u"Club"},          // byte order mark, line separator
      {u"\t\n\u0085Club\r", u"Club"},
      {u"Le  Club", u"Le  Club"},              // inner blanks stay
      {u"\u200BClub", u"\u200BClub"},          // zero-width space is not white space
      {u"", u""},
  };
  // On a failure, each case prints its input, so the failing row of the table can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(trimmed(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.input).toStdString();
  }
}

TEST(TextRules, BlankAndLowerCase) {
  EXPECT_TRUE(isBlank(QString()));
  EXPECT_TRUE(isBlank(QString::fromUtf16(u" \u00A0\uFEFF")));
  EXPECT_FALSE(isBlank(QStringLiteral(" a ")));
  EXPECT_EQ(lowerCased(QString::fromUtf16(u"ÉLODIE Ça")), QString::fromUtf16(u"élodie ça"));
  EXPECT_EQ(lowerCased(QString::fromUtf16(u"ÀÖØÞ ĀŒ")), QString::fromUtf16(u"àöøþ āœ"));
}
