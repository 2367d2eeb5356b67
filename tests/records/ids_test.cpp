#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "platform/store/ids.h"

namespace {

TEST(StoreIds, TwentyLettersAndDigitsEachEquallyLikely) {
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  QHash<QChar, int> counts;
  QSet<QString> seen;
  constexpr int kIds = 10000;
  for (int i = 0; i < kIds; ++i) {
    const QString id = store::autoId();
    ASSERT_EQ(id.size(), 20);
    for (QChar c : id) {
      ASSERT_TRUE(alphabet.contains(c)) << id.toStdString();
      ++counts[c];
    }
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), kIds);
  // 200,000 characters: about 3,226 each, give or take 57. A byte taken modulo 62
  // without refusing the top of its range would make the first eight a quarter likelier.
  const double mean = 20.0 * kIds / 62;
  for (QChar c : alphabet) {
    SCOPED_TRACE(QString(c).toStdString());
    EXPECT_NEAR(counts.value(c), mean, mean * 0.1);
  }
}

}  // namespace
