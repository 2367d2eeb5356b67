/*
 * Maps each payment kind to its stored name, from a stored name back to a kind, and to the four
 * labels it is shown under. Names and labels are tables in the enum's order. The name lookup
 * returns kFinancialTransactionTypes[i] for the i-th name, and the label lookup indexes its table
 * by the kind's integer value. The static_assert checks at build time that each kind's value
 * equals its place in kFinancialTransactionTypes. Adding a kind means adding it to the enum, the
 * kinds array, the switch, the names array and the label table, at the same place in each.
 */
#include "models/financial_transaction_type.h"

namespace models {

QString financialTransactionTypeName(FinancialTransactionType type) {
  // The switch names all ten kinds; the names here must stay the same as those in
  // financialTransactionTypeFromName.
  switch (type) {
    case FinancialTransactionType::insurance:
      return QStringLiteral("insurance");
    case FinancialTransactionType::training:
      return QStringLiteral("training");
    case FinancialTransactionType::registration:
      return QStringLiteral("registration");
    case FinancialTransactionType::reRegistration:
      return QStringLiteral("reRegistration");
    case FinancialTransactionType::dobok:
      return QStringLiteral("dobok");
    case FinancialTransactionType::licenseInsurance:
      return QStringLiteral("licenseInsurance");
    case FinancialTransactionType::passport:
      return QStringLiteral("passport");
    case FinancialTransactionType::reinsurance:
      return QStringLiteral("reinsurance");
    case FinancialTransactionType::grade:
      return QStringLiteral("grade");
    case FinancialTransactionType::belt:
      return QStringLiteral("belt");
  }
  // Reached only for a value that is none of the ten kinds; it gives the empty text.
  return {};
}

std::optional<FinancialTransactionType> financialTransactionTypeFromName(const QString& name) {
  // Compared as views of the names, in the kinds' order: no string is made per entry read.
  static constexpr std::array<QStringView, 10> names{
      u"insurance", u"training", u"registration", u"reRegistration", u"dobok",
      u"licenseInsurance", u"passport", u"reinsurance", u"grade", u"belt",
  };
  // A linear scan over ten names with an exact, case-sensitive comparison: "Training" finds no
  // kind.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return kFinancialTransactionTypes[i];
  }
  // The caller chooses the default; typeOf in the transaction file reads this as training.
  return std::nullopt;
}

// The label table is indexed by the kind's value.
static_assert([] {
  // Run at compile time, so a kinds array out of step with the enum values stops the build.
  for (std::size_t i = 0; i < kFinancialTransactionTypes.size(); ++i)
    if (static_cast<std::size_t>(kFinancialTransactionTypes[i]) != i) return false;
  return true;
}());

const FinancialTransactionTypeLabels& financialTransactionTypeLabels(FinancialTransactionType type) {
  // In the kinds' order; each row: journal, payment, sheet, category.
  static const std::array<FinancialTransactionTypeLabels, kFinancialTransactionTypes.size()> labels{{
      {QStringLiteral("Assurance"), QStringLiteral("Assurance"), QStringLiteral("Assurance"),
       QStringLiteral("Assurance")},
      {QStringLiteral("Entraînement"), QStringLiteral("Cotisation mensuelle"), QStringLiteral("Entraînement"),
       QStringLiteral("Cotisations")},
      {QStringLiteral("Inscription"), QStringLiteral("Droit d’inscription"), QStringLiteral("Inscription"),
       QStringLiteral("Inscriptions")},
      {QStringLiteral("Réadhésion"), QStringLiteral("Réadhésion"), QStringLiteral("Réinscription"),
       QStringLiteral("Réadhésions")},
      {QStringLiteral("Tenue / Dobok"), QStringLiteral("Tenue / Dobok"), QStringLiteral("Dobok"),
       QStringLiteral("Tenues / Dobok")},
      {QStringLiteral("Licence + assurance"), QStringLiteral("Licence + assurance"),
       QStringLiteral("Licence / Assurance"), QStringLiteral("Licence + assurance")},
      {QStringLiteral("Passeport sportif"), QStringLiteral("Passeport sportif"), QStringLiteral("Passeport"),
       QStringLiteral("Passeports sportifs")},
      {QStringLiteral("Réassurance"), QStringLiteral("Réassurance annuelle"), QStringLiteral("Réassurance"),
       QStringLiteral("Réassurance")},
      {QStringLiteral("Grade"), QStringLiteral("Passage de grade"), QStringLiteral("Passage de grade"),
       QStringLiteral("Grades")},
      {QStringLiteral("Ceinture"), QStringLiteral("Passage de ceinture"), QStringLiteral("Passage de ceinture"),
       QStringLiteral("Ceintures")},
  }};
  // Row chosen by the kind's value: dobok has value 4, so it gets the fifth row, with "Dobok" as
  // its sheet label.
  return labels[static_cast<std::size_t>(type)];
}

}  // namespace models
