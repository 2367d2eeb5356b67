/*
 * Tests how FinancialSettings converts to and from store maps, and how FinancialSettingsService
 * reads, creates, updates and saves the club's single "general" settings document. The record
 * tests build maps by hand and check key order, truncation toward zero, defaults, and which wrong
 * kinds throw platform::TypeError. The service tests run against the StoreTest fixture. They seed
 * the document with put(), call the service through testsupport::wait, and compare what stored()
 * then holds. One test interposes a backend hook to change the document between the service's read
 * and its write.
 */
#include "models/financial_settings.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "services/financial_settings_service.h"
#include "store_fixture.h"

namespace {

using models::FinancialSettings;
using models::LocalDateTime;
using models::OrderedIntMap;
using services::FinancialSettingsService;
using store::Array;
using store::Map;
using store::Value;

// toMap leaves out the identifier and writes keys in a fixed order. An unset fee table becomes an
// empty map, and updatedAt is written as ISO text rather than as a date value.
TEST(FinancialSettingsRecord, WritesItsKeysInOrderWithoutTheIdentifier) {
  FinancialSettings s = FinancialSettings::initial(QStringLiteral("C1"));
  s.assuranceAnnualAmount = 15000;
  s.trainingMonthlyAmount = 5000;
  s.registrationAmount = 40000;
  s.gradeFees = OrderedIntMap{{QStringLiteral("Jaune"), 3000}, {QStringLiteral("Bleue"), 4000}};
  const Map map = s.toMap();
  EXPECT_EQ(map.keys(), (std::vector<QString>{"clubId", "assuranceAnnualAmount", "trainingMonthlyAmount",
                                              "registrationAmount", "gradeFees", "beltFees", "updatedAt"}));
  EXPECT_EQ(map.value("assuranceAnnualAmount"), Value(15000));
  EXPECT_EQ(map.value("gradeFees"), Value(Map{{"Jaune", 3000}, {"Bleue", 4000}}));
  EXPECT_EQ(map.value("beltFees"), Value(Map{}));
  EXPECT_EQ(map.value("updatedAt"), Value(s.updatedAt.toIsoText()));
}

// Doubles are truncated toward zero, not rounded: 12000.9 gives 12000 and -0.5 gives 0. A valid
// updatedAt text keeps its milliseconds.
TEST(FinancialSettingsRecord, ReadsAmountsAsTruncatedIntegers) {
  const FinancialSettings s =
      FinancialSettings::fromMap(QStringLiteral("general"), Map{{"clubId", "C1"},
                                                                {"assuranceAnnualAmount", 12000.0},
                                                                {"trainingMonthlyAmount", 12000.9},
                                                                {"registrationAmount", -0.5},
                                                                {"updatedAt", "2026-03-05T14:07:09.123"}});
  EXPECT_EQ(s.id, "general");
  EXPECT_EQ(s.assuranceAnnualAmount, 12000);
  EXPECT_EQ(s.trainingMonthlyAmount, 12000);
  EXPECT_EQ(s.registrationAmount, 0);
  EXPECT_EQ(s.updatedAt.toIsoText(), "2026-03-05T14:07:09.123");
}

// A date text that does not parse falls back to the current time, so updatedAt is compared only
// against a time taken just before the read.
TEST(FinancialSettingsRecord, ReadsMissingValuesAsDefaults) {
  const LocalDateTime before = LocalDateTime::now();
  const FinancialSettings s = FinancialSettings::fromMap(QStringLiteral("general"), Map{{"updatedAt", "hier"}});
  EXPECT_EQ(s.clubId, "");
  EXPECT_EQ(s.assuranceAnnualAmount, 0);
  EXPECT_TRUE(s.gradeFees.isEmpty());
  EXPECT_GE(s.updatedAt, before);
}

TEST(FinancialSettingsRecord, FeeTablesThatAreNotMapsReadEmpty) {
  const Value notMaps[] = {Value(), Value(Array{Value(1000)}), Value("Jaune"), Value(12)};
  for (const Value& v : notMaps) {
    const FinancialSettings s =
        FinancialSettings::fromMap(QStringLiteral("general"), Map{{"gradeFees", v}, {"beltFees", v}});
    EXPECT_TRUE(s.gradeFees.isEmpty());
    EXPECT_TRUE(s.beltFees.isEmpty());
  }
}

// Entries come back in the stored order, not sorted, and each amount is truncated the same way:
// 2500.7 gives 2500.
TEST(FinancialSettingsRecord, FeeTablesKeepStoredOrderAndTruncate) {
  const FinancialSettings s = FinancialSettings::fromMap(
      QStringLiteral("general"), Map{{"beltFees", Map{{"9e KUP", 2500.7}, {"1er KUP", 9000}, {"5e KUP", 0}}}});
  EXPECT_EQ(s.beltFees, (OrderedIntMap{{"9e KUP", 2500}, {"1er KUP", 9000}, {"5e KUP", 0}}));
}

// Each map holds one key of the wrong kind. A fee table that is a map but holds text or null
// entries throws, unlike a non-map table, which reads as empty.
TEST(FinancialSettingsRecord, ValuesOfAnotherKindAreTypeErrors) {
  const Map bad[] = {
      Map{{"assuranceAnnualAmount", "15000"}},
      Map{{"clubId", 7}},
      Map{{"gradeFees", Map{{"Jaune", "3000"}}}},
      Map{{"beltFees", Map{{"Jaune", Value()}}}},
      Map{{"updatedAt", 20260305}},
  };
  for (const Map& map : bad) {
    EXPECT_THROW(FinancialSettings::fromMap(QStringLiteral("general"), map), platform::TypeError);
  }
}

// A std::nullopt argument keeps the field. Only the second amount (registrationAmount, set to
// 40000 here) and updatedAt change, while id, clubId and the fee tables carry over from s.
TEST(FinancialSettingsRecord, CopyWithChangesOnlyTheAmountsAndTime) {
  FinancialSettings s = FinancialSettings::initial(QStringLiteral("C1"));
  s.gradeFees.insert(QStringLiteral("Jaune"), 3000);
  // Dereferencing parse() is only sound because this literal is a valid ISO date-time.
  const LocalDateTime later = *LocalDateTime::parse(QStringLiteral("2030-01-01T00:00:00.000"));
  const FinancialSettings c = s.copyWith(std::nullopt, 40000, std::nullopt, later);
  EXPECT_EQ(c.id, "general");
  EXPECT_EQ(c.clubId, "C1");
  EXPECT_EQ(c.registrationAmount, 40000);
  EXPECT_EQ(c.assuranceAnnualAmount, 0);
  EXPECT_EQ(c.updatedAt, later);
  EXPECT_EQ(c.gradeFees, s.gradeFees);
}

class FinancialSettingsServiceTest : public financetest::StoreTest {
 protected:
  // Every service test uses this one document: the "general" entry of the club's
  // financial_settings collection.
  store::DocumentReference general() { return clubCollection(QStringLiteral("financial_settings")).doc("general"); }
};

// getSettings is read-only: a missing document gives an empty optional and must not create one.
TEST_F(FinancialSettingsServiceTest, GetSettingsOfANewClubIsNoneAndWritesNothing) {
  FinancialSettingsService service(db());
  EXPECT_FALSE(testsupport::wait(service.getSettings(QStringLiteral("C1"))).has_value());
  EXPECT_FALSE(exists(general()));
}

// getOrCreateSettings writes the initial zero settings when none exist. The stored map must match
// the returned record's toMap exactly.
TEST_F(FinancialSettingsServiceTest, FirstReadCreatesZeroSettings) {
  FinancialSettingsService service(db());
  const LocalDateTime before = LocalDateTime::now();
  const FinancialSettings s = testsupport::wait(service.getOrCreateSettings(QStringLiteral("C1")));
  EXPECT_EQ(s.id, "general");
  EXPECT_EQ(s.clubId, "C1");
  const Map map = stored(general());
  EXPECT_EQ(map, s.toMap());
  EXPECT_EQ(map.value("assuranceAnnualAmount"), Value(0));
  EXPECT_EQ(map.value("gradeFees"), Value(Map{}));
  EXPECT_GE(s.updatedAt, before);
  EXPECT_LE(s.updatedAt, LocalDateTime::now());
}

// An existing document is parsed and returned as it is. Nothing is rewritten, so an unknown key
// such as "extra" survives.
TEST_F(FinancialSettingsServiceTest, ExistingSettingsAreReadNotReplaced) {
  put(general(), Map{{"clubId", "C1"}, {"assuranceAnnualAmount", 15000}, {"extra", true}});
  FinancialSettingsService service(db());
  const FinancialSettings s = testsupport::wait(service.getOrCreateSettings(QStringLiteral("C1")));
  EXPECT_EQ(s.assuranceAnnualAmount, 15000);
  EXPECT_EQ(stored(general()), (Map{{"clubId", "C1"}, {"assuranceAnnualAmount", 15000}, {"extra", true}}));
}

// The afterGet hook writes settings after the service's read but before any create. The service
// must return and keep those amounts, not overwrite them with zeros.
TEST_F(FinancialSettingsServiceTest, FeesSavedMeanwhileFromAnotherMachineAreKept) {
  auto backend = interposed();
  backend->afterGet = [this] {
    put(general(), Map{{"clubId", "C1"}, {"assuranceAnnualAmount", 15000}, {"trainingMonthlyAmount", 5000}});
  };
  FinancialSettingsService service{store::DocumentStore(backend)};
  const FinancialSettings s = testsupport::wait(service.getOrCreateSettings(QStringLiteral("C1")));
  EXPECT_EQ(s.assuranceAnnualAmount, 15000);
  EXPECT_EQ(s.trainingMonthlyAmount, 5000);
  EXPECT_EQ(stored(general()).value("assuranceAnnualAmount"), Value(15000));
}

// The argument order is assurance, club, registration, training. Only those three amounts and
// updatedAt change; fee tables and unknown keys such as "note" are kept.
TEST_F(FinancialSettingsServiceTest, UpdateGeneralFeesKeepsTablesAndOtherKeys) {
  put(general(), Map{{"clubId", "C1"},
                     {"assuranceAnnualAmount", 1},
                     {"gradeFees", Map{{"Jaune", 3000}}},
                     {"beltFees", Map{{"9e KUP", 2500}}},
                     {"note", "gardée"}});
  FinancialSettingsService service(db());
  const LocalDateTime before = LocalDateTime::now();
  testsupport::wait(service.updateGeneralFees(15000, QStringLiteral("C1"), 40000, 5000));
  const Map map = stored(general());
  EXPECT_EQ(map.value("assuranceAnnualAmount"), Value(15000));
  EXPECT_EQ(map.value("registrationAmount"), Value(40000));
  EXPECT_EQ(map.value("trainingMonthlyAmount"), Value(5000));
  EXPECT_EQ(map.value("gradeFees"), Value(Map{{"Jaune", 3000}}));
  EXPECT_EQ(map.value("beltFees"), Value(Map{{"9e KUP", 2500}}));
  EXPECT_EQ(map.value("note"), Value("gardée"));
  const LocalDateTime savedAt = *LocalDateTime::parse(map.value("updatedAt").toString());
  EXPECT_GE(savedAt, before);
  EXPECT_LE(savedAt, LocalDateTime::now());
}

// Updating a club with no settings document yet must create one that getSettings can then read.
TEST_F(FinancialSettingsServiceTest, UpdateGeneralFeesOfANewClubCreatesTheSettings) {
  FinancialSettingsService service(db());
  testsupport::wait(service.updateGeneralFees(15000, QStringLiteral("C1"), 40000, 5000));
  const FinancialSettings s = *testsupport::wait(service.getSettings(QStringLiteral("C1")));
  EXPECT_EQ(s.assuranceAnnualAmount, 15000);
  EXPECT_EQ(s.registrationAmount, 40000);
  EXPECT_EQ(s.trainingMonthlyAmount, 5000);
}

// Saving a gradeFees that holds only Jaune updates Jaune to 3200 and leaves Verte at 3500. Fee
// tables are merged entry by entry, not replaced.
TEST_F(FinancialSettingsServiceTest, SaveMergesFeeTablesEntryByEntry) {
  put(general(), Map{{"clubId", "C1"}, {"gradeFees", Map{{"Jaune", 3000}, {"Verte", 3500}}}});
  FinancialSettingsService service(db());
  FinancialSettings s = *testsupport::wait(service.getSettings(QStringLiteral("C1")));
  s.gradeFees = OrderedIntMap{{QStringLiteral("Jaune"), 3200}};
  testsupport::wait(service.saveSettings(s));
  // Stored maps have no key order of their own.
  EXPECT_TRUE(Value::storeEquals(stored(general()).value("gradeFees"), Value(Map{{"Jaune", 3200}, {"Verte", 3500}})));
}

// A text amount must surface as a TypeError from both reads. getOrCreateSettings must not treat it
// as a missing document and write defaults over it.
TEST_F(FinancialSettingsServiceTest, AStoredAmountOfAnotherKindFailsTheRead) {
  put(general(), Map{{"registrationAmount", "40000"}});
  FinancialSettingsService service(db());
  EXPECT_THROW(testsupport::wait(service.getSettings(QStringLiteral("C1"))), platform::TypeError);
  EXPECT_THROW(testsupport::wait(service.getOrCreateSettings(QStringLiteral("C1"))), platform::TypeError);
}

}  // namespace
