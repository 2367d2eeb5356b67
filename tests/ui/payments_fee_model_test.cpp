// The payment page's fee model: amounts due, references, journal types, the strict
// reading of amounts, the checks of a save and a receipt's advance and remaining amount.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/belt_grades.h"
#include "pages/finance/calendar_season.h"
#include "pages/finance/paiements_fee_model.h"

namespace {

using models::FinancialTransactionType;
using models::Student;
namespace fees = pages::paiements;

// A fixed today, so that ages, and with them registration amounts, do not depend on the clock; the
// age cases below fall a day either side of it.
const QDate kToday(2026, 3, 10);

// A member with only an id and a birth date at midnight; all other fields keep their defaults.
Student bornOn(const QDate& birth) {
  Student s;
  s.id = QStringLiteral("s1");
  s.birthDate = models::LocalDateTime(QDateTime(birth, QTime(0, 0)));
  return s;
}

// Starts from the club's initial settings and sets one monthly fee, one grade fee and one belt
// fee. 'Jaune' is only a grade and 'Verte' is only a belt, so looking either one up in the other
// table finds nothing.
models::FinancialSettings feeSettings() {
  models::FinancialSettings s = models::FinancialSettings::initial(QStringLiteral("club1"));
  s.trainingMonthlyAmount = 5000;
  s.gradeFees.insert(QStringLiteral("Jaune"), 10000);
  s.beltFees.insert(QStringLiteral("Verte"), 7000);
  return s;
}

TEST(PaymentKinds, KeysLabelsJournalTypesAndRecords) {
  // The order of the keys is checked as well, because the label loop below pairs each key with its
  // label by index.
  EXPECT_EQ(fees::paymentTypes(),
            (QStringList{"registration", "reRegistration", "dobok", "licenseInsurance", "passport", "reinsurance",
                         "training", "grade", "belt"}));
  const QStringList labels = {"Droit d’inscription", "Réadhésion",           "Tenue / Dobok",
                              "Licence + assurance", "Passeport sportif",    "Réassurance annuelle",
                              "Cotisation mensuelle", "Passage de grade",    "Passage de ceinture"};
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const QString& key = fees::paymentTypes()[i];
    EXPECT_EQ(fees::paymentTypeLabel(key), labels[i]);
    // Each kind is journalled under the type of its own name.
    EXPECT_EQ(models::financialTransactionTypeName(fees::transactionType(key)), key);
    EXPECT_EQ(fees::journalTypeLabel(fees::transactionType(key)), labels[i]);
  }
  // A key outside the list keeps its own text as its label and is journalled as training.
  EXPECT_EQ(fees::paymentTypeLabel(QStringLiteral("other")), QStringLiteral("other"));
  EXPECT_EQ(fees::transactionType(QStringLiteral("other")), FinancialTransactionType::training);
  EXPECT_EQ(fees::journalTypeLabel(FinancialTransactionType::insurance), QStringLiteral("Assurance"));

  using services::PaymentRecordKind;
  // Only five kinds map to a record kind; the loop below checks that every other key, the unknown
  // one included, gives none.
  EXPECT_EQ(fees::recordKind(QStringLiteral("licenseInsurance")), PaymentRecordKind::insurance);
  EXPECT_EQ(fees::recordKind(QStringLiteral("registration")), PaymentRecordKind::registration);
  EXPECT_EQ(fees::recordKind(QStringLiteral("training")), PaymentRecordKind::training);
  EXPECT_EQ(fees::recordKind(QStringLiteral("grade")), PaymentRecordKind::grade);
  EXPECT_EQ(fees::recordKind(QStringLiteral("belt")), PaymentRecordKind::belt);
  for (const char* key : {"reRegistration", "dobok", "passport", "reinsurance", "other"})
    EXPECT_EQ(fees::recordKind(QString::fromLatin1(key)), PaymentRecordKind::none) << key;
}

TEST(PaymentKinds, SeasonIsTheCalendarYearAndTheNext) {
  // The season runs from the date's calendar year to the next, so the first and the last day of
  // 2026 give the same season.
  EXPECT_EQ(pages::finance::calendarSeason(QDate(2026, 1, 1)), QStringLiteral("2026-2027"));
  EXPECT_EQ(pages::finance::calendarSeason(QDate(2026, 12, 31)), QStringLiteral("2026-2027"));
}

TEST(PaymentAmounts, WholeNumbersAreReadStrictly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Only unsigned ASCII digits, with optional blanks around them, are read. A sign, a base prefix,
  // an exponent, a decimal point, an inner space or a non-ASCII digit gives nothing, as does any
  // value above INT64_MAX.
  const Case cases[] = {
      {"12000", 12000},
      {"  150 ", 150},
      {"0", 0},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},  // past 64 bits
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+5", std::nullopt},
      {"-5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"150.5", std::nullopt},
      {"12 000", std::nullopt},
      {"abc", std::nullopt},
      {"\u0663", std::nullopt},  // a digit of another script
  };
  for (const Case& c : cases) EXPECT_EQ(fees::parseWholeNumber(QString::fromUtf8(c.text)), c.value) << c.text;
  // U+00A0 around the digits is trimmed as a blank, unlike the inner space of '12 000', which is
  // refused.
  EXPECT_EQ(fees::parseWholeNumber(QStringLiteral("\u00A0150\u00A0")), 150) << "no-break spaces are blanks";
}

TEST(PaymentAmounts, AmountDueByKind) {
  const Student child = bornOn(QDate(2016, 5, 1));
  struct Case {
    const char* what;
    QDate born;
    const char* kind;
    const char* size;
    const char* grade;
    const char* belt;
    bool withSettings;
    std::int64_t due;
  };
  // The registration cases bracket both age limits on kToday. Born a day after the fourth birthday
  // falls on kToday, the member is still 3 and owes nothing; born exactly four years before, the
  // member owes 38000; turning 18 that day raises it to 41000, and a birth after today owes 0. The
  // uniform price changes at 150 cm. A size that does not read as a whole number owes 0, while
  // size 0 is read and counts as under 150.
  const Case cases[] = {
      // Registration by age on today's date.
      {"aged 3", QDate(2023, 3, 10), "registration", "", "", "", true, 0},
      {"turns 4 tomorrow", QDate(2022, 3, 11), "registration", "", "", "", true, 0},
      {"turns 4 today", QDate(2022, 3, 10), "registration", "", "", "", true, 38000},
      {"aged 17", QDate(2008, 6, 1), "registration", "", "", "", true, 38000},
      {"turns 18 tomorrow", QDate(2008, 3, 11), "registration", "", "", "", true, 38000},
      {"turns 18 today", QDate(2008, 3, 10), "registration", "", "", "", true, 41000},
      {"aged 40", QDate(1986, 1, 1), "registration", "", "", "", true, 41000},
      {"born in the future", QDate(2027, 1, 1), "registration", "", "", "", true, 0},
      // Uniform by size.
      {"149 cm", QDate(2016, 5, 1), "dobok", "149", "", "", true, 12000},
      {"150 cm", QDate(2016, 5, 1), "dobok", "150", "", "", true, 15000},
      {"150 cm with blanks", QDate(2016, 5, 1), "dobok", " 150 ", "", "", true, 15000},
      {"a decimal size", QDate(2016, 5, 1), "dobok", "150.5", "", "", true, 0},
      {"letters", QDate(2016, 5, 1), "dobok", "grand", "", "", true, 0},
      {"blank size", QDate(2016, 5, 1), "dobok", "   ", "", "", true, 0},
      {"empty size", QDate(2016, 5, 1), "dobok", "", "", "", true, 0},
      {"size 0", QDate(2016, 5, 1), "dobok", "0", "", "", true, 12000},
      {"a signed size", QDate(2016, 5, 1), "dobok", "-150", "", "", true, 0},
      // Fixed amounts, with or without settings.
      {"re-registration", QDate(2016, 5, 1), "reRegistration", "", "", "", false, 8000},
      {"licence", QDate(2016, 5, 1), "licenseInsurance", "", "", "", false, 12000},
      {"passport", QDate(2016, 5, 1), "passport", "", "", "", false, 6000},
      {"reinsurance", QDate(2016, 5, 1), "reinsurance", "", "", "", false, 5000},
      // From the settings.
      {"monthly fee", QDate(2016, 5, 1), "training", "", "", "", true, 5000},
      {"monthly fee without settings", QDate(2016, 5, 1), "training", "", "", "", false, 0},
      {"a grade of the table", QDate(2016, 5, 1), "grade", "", "Jaune", "", true, 10000},
      {"a grade outside it", QDate(2016, 5, 1), "grade", "", "Bleue", "", true, 0},
      {"no grade chosen", QDate(2016, 5, 1), "grade", "", "", "", true, 0},
      {"a grade without settings", QDate(2016, 5, 1), "grade", "", "Jaune", "", false, 0},
      {"a belt of the table", QDate(2016, 5, 1), "belt", "", "", "Verte", true, 7000},
      {"a belt outside it", QDate(2016, 5, 1), "belt", "", "", "Jaune", true, 0},
      {"another key", QDate(2016, 5, 1), "other", "", "", "", true, 0},
  };
  // Each case builds a fresh member and form; settings are passed only when the case asks for
  // them, and the fixed amounts are expected even without them.
  for (const Case& c : cases) {
    const Student member = bornOn(c.born);
    fees::PaymentForm form;
    form.student = &member;
    form.paymentType = QString::fromLatin1(c.kind);
    form.size = QString::fromLatin1(c.size);
    form.grade = QString::fromLatin1(c.grade);
    form.belt = QString::fromLatin1(c.belt);
    const auto settings = c.withSettings ? std::optional(feeSettings()) : std::nullopt;
    EXPECT_EQ(fees::amountDue(form, settings, kToday), c.due) << c.what;
  }
  // No member: nothing is due, whatever the kind.
  for (const QString& key : fees::paymentTypes()) {
    fees::PaymentForm form;
    form.paymentType = key;
    EXPECT_EQ(fees::amountDue(form, feeSettings(), kToday), 0) << key.toStdString();
  }
  // The member born in May 2016 is 9 on kToday, which falls inside the child registration range.
  EXPECT_TRUE(fees::isChildRegistrationAge(models::calculateAge(child.birthDate.date(), kToday)));
}

TEST(PaymentAmounts, ReferencesNameWhatIsPaidFor) {
  const QString season = QStringLiteral("2026-2027");
  struct Case {
    const char* kind;
    const char* size;
    int month;
    const char* expected;
  };
  // Kinds paid once a season are referenced by the season. A uniform is referenced by its trimmed
  // size, or by a fixed phrase when the size is blank. The monthly fee uses the month name and the
  // year, so month 8 gives 'Août 2026'. Grade and belt keep their text unchanged, so ' Jaune '
  // keeps its spaces.
  const Case cases[] = {
      {"registration", "", 3, "2026-2027"},  {"reRegistration", "", 3, "2026-2027"},
      {"licenseInsurance", "", 3, "2026-2027"}, {"passport", "", 3, "2026-2027"},
      {"reinsurance", "", 3, "2026-2027"},   {"other", "", 3, "2026-2027"},
      {"dobok", " 145 ", 3, "145 cm"},      {"dobok", "  ", 3, "Taille non renseignée"},
      {"dobok", "", 3, "Taille non renseignée"}, {"training", "", 3, "Mars 2026"},
      {"training", "", 8, "Août 2026"},      {"grade", "", 3, " Jaune "},
      {"belt", "", 3, "Verte"},
  };
  for (const Case& c : cases) {
    fees::PaymentForm form;
    form.paymentType = QString::fromLatin1(c.kind);
    form.size = QString::fromLatin1(c.size);
    form.month = c.month;
    form.year = 2026;
    form.grade = QStringLiteral(" Jaune ");  // as it stands
    form.belt = QStringLiteral("Verte");
    EXPECT_EQ(fees::reference(form, season), QString::fromUtf8(c.expected)) << c.kind << " " << c.size;
  }
}

TEST(PaymentChecks, TheFirstFailedCheckGivesItsMessage) {
  const Student member = bornOn(QDate(2016, 5, 1));
  struct Case {
    const char* what;
    bool withMember;
    bool signedIn;
    bool withSettings;
    const char* kind;
    const char* size;
    const char* grade;
    const char* belt;
    const char* amount;
    const char* message;  // nullptr: the payment passes
  };
  // The checks run in this order: member, signed-in user, settings, then a positive whole size for
  // a uniform, a non-blank grade or belt, and last a whole amount above zero. 'size 0' fails even
  // with amount 12000 because the size must be above zero, and 'no settings, fixed amount' shows
  // the settings are required even where the amount does not use them.
  const Case cases[] = {
      // Each check before the next: a form that fails all of them gets the first message.
      {"no member, nobody", false, false, false, "dobok", "", "", "", "", "Veuillez sélectionner un pratiquant."},
      {"nobody signed in", true, false, false, "dobok", "", "", "", "", "Aucun utilisateur connecté."},
      {"no settings, fixed amount", true, true, false, "passport", "", "", "", "6000",
       "Les paramètres financiers sont indisponibles."},
      {"size missing", true, true, true, "dobok", "", "", "", "", "Veuillez saisir une taille valide en centimètres."},
      {"size 0", true, true, true, "dobok", "0", "", "", "12000", "Veuillez saisir une taille valide en centimètres."},
      {"size with a decimal", true, true, true, "dobok", "150.5", "", "", "0",
       "Veuillez saisir une taille valide en centimètres."},
      {"size signed", true, true, true, "dobok", "-150", "", "", "12000",
       "Veuillez saisir une taille valide en centimètres."},
      {"no grade", true, true, true, "grade", "", "  ", "", "", "Veuillez sélectionner le grade concerné."},
      {"no belt", true, true, true, "belt", "", "", "", "", "Veuillez sélectionner la ceinture concernée."},
      {"amount 0", true, true, true, "registration", "", "", "", "0", "Le montant calculé est invalide."},
      {"amount empty", true, true, true, "training", "", "", "", "  ", "Le montant calculé est invalide."},
      {"amount signed", true, true, true, "training", "", "", "", "+5000", "Le montant calculé est invalide."},
      {"amount in hexadecimal", true, true, true, "training", "", "", "", "0x1388", "Le montant calculé est invalide."},
      {"amount past 64 bits", true, true, true, "training", "", "", "", "99999999999999999999",
       "Le montant calculé est invalide."},
      {"a uniform", true, true, true, "dobok", " 152 ", "", "", "15000", nullptr},
      {"a grade", true, true, true, "grade", "", "Jaune", "", "10000", nullptr},
      {"a belt", true, true, true, "belt", "", "", "Verte", "7000", nullptr},
      {"a typed monthly fee", true, true, true, "training", "", "", "", " 1 ", nullptr},
  };
  for (const Case& c : cases) {
    fees::PaymentForm form;
    form.student = c.withMember ? &member : nullptr;
    form.paymentType = QString::fromLatin1(c.kind);
    form.size = QString::fromLatin1(c.size);
    form.grade = QString::fromLatin1(c.grade);
    form.belt = QString::fromLatin1(c.belt);
    form.amount = QString::fromLatin1(c.amount);
    // Only the first failure is reported; a form that passes every check gets nullopt.
    const std::optional<QString> failed = fees::firstFailedCheck(form, c.signedIn, c.withSettings);
    if (c.message) {
      EXPECT_EQ(failed, QString::fromUtf8(c.message)) << c.what;
    } else {
      EXPECT_EQ(failed, std::nullopt) << c.what;
    }
  }
}

TEST(ReceiptAmounts, AdvanceAndRemaining) {
  const auto entry = [](const char* student, FinancialTransactionType type, const char* reference, std::int64_t amount) {
    models::FinancialTransaction e;
    e.studentId = QString::fromLatin1(student);
    e.type = type;
    e.reference = QString::fromUtf8(reference);
    e.amount = amount;
    return e;
  };
  using T = FinancialTransactionType;
  // Only the first two entries match s1, training and 'Mars 2026', giving 2000 + 500 = 2500; the
  // April entry, the s2 entry and the insurance entry each differ in one field.
  const std::vector<models::FinancialTransaction> season = {
      entry("s1", T::training, "Mars 2026", 2000),      entry("s1", T::training, "Mars 2026", 500),
      entry("s1", T::training, "Avril 2026", 5000),     entry("s2", T::training, "Mars 2026", 5000),
      entry("s1", T::licenseInsurance, "2026-2027", 12000), entry("s1", T::insurance, "2026-2027", 3000),
  };
  // Only the same member, type and reference count.
  EXPECT_EQ(fees::advanceOf(season, QStringLiteral("s1"), T::training, QStringLiteral("Mars 2026")), 2500);
  // The insurance entry of 3000 has the same member and reference but another type, so only the
  // 12000 counts.
  EXPECT_EQ(fees::advanceOf(season, QStringLiteral("s1"), T::licenseInsurance, QStringLiteral("2026-2027")), 12000);
  // A member with no entries has an advance of 0.
  EXPECT_EQ(fees::advanceOf(season, QStringLiteral("s3"), T::training, QStringLiteral("Mars 2026")), 0);

  struct Case {
    const char* what;
    std::int64_t due, amount, advance, remaining;
  };
  // The remaining amount is the amount due less the advance and this payment, with 0 in place of a
  // negative result: 5000 - 2000 - 2000 = 1000, while 5000 - 2000 - 4000 would be negative and
  // gives 0. The last case pairs two INT64_MAX values, whose sum does not fit in 64 bits, and
  // still expects 0.
  const Case cases[] = {
      {"a monthly fee paid in parts", 5000, 2000, 2000, 1000},
      {"the last part", 5000, 1000, 4000, 0},
      {"overpaid", 5000, 6000, 0, 0},
      {"overpaid after parts", 5000, 4000, 2000, 0},
      {"a second licence payment", 12000, 12000, 12000, 0},
      {"huge amounts", 5000, INT64_MAX, INT64_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fees::remainingAmount(c.due, c.amount, c.advance), c.remaining) << c.what;
}

TEST(ReceiptAmounts, FcfaAmountsGroupedByThree) {
  // Digits are grouped in threes from the right, separated by a space, and the currency follows;
  // zero gives a single 0.
  EXPECT_EQ(fees::amountText(0), QStringLiteral("0 FCFA"));
  EXPECT_EQ(fees::amountText(38000), QStringLiteral("38 000 FCFA"));
  EXPECT_EQ(fees::amountText(1234567), QStringLiteral("1 234 567 FCFA"));
}

}  // namespace
