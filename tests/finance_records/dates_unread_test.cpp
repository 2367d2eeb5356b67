/*
 * Checks that while a DatesUnread object lives, read::dateTime still checks the stored kind but
 * returns an invalid value for a present or absent field. It also checks that normal reading comes
 * back once the outer object ends, even after a nested one has come and gone.
 */
#include <gtest/gtest.h>

#include "models/financial_transaction.h"
#include "models/map_reading.h"
#include "platform/core/errors.h"

namespace {

using models::read::DatesUnread;
using store::Map;

TEST(DatesUnread, DatesAreCheckedButNotConverted) {
  const Map entry{{"amount", 5000}, {"transactionDate", "2026-03-05T14:07:09.123"}};
  {
    const DatesUnread unread;
    EXPECT_FALSE(models::read::dateTime(entry, "transactionDate").isValid());
    EXPECT_FALSE(models::read::dateTime(Map{}, "transactionDate").isValid());
    // A whole entry still reads under the guard; only its date stays unconverted.
    EXPECT_EQ(models::FinancialTransaction::fromMap("T", entry).amount, 5000);
    // Kinds stay strict, so reading fails exactly where it would otherwise.
    EXPECT_THROW(models::read::dateTime(Map{{"transactionDate", 20260305}}, "transactionDate"), platform::TypeError);
    { const DatesUnread nested; }
    EXPECT_FALSE(models::read::dateTime(entry, "transactionDate").isValid());
  }
  EXPECT_EQ(models::read::dateTime(entry, "transactionDate").toIsoText(), "2026-03-05T14:07:09.123");
  // Outside any guard, an absent date reads as a valid value.
  EXPECT_TRUE(models::read::dateTime(Map{}, "transactionDate").isValid());
}

}  // namespace
