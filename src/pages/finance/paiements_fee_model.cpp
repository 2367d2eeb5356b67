/*
 * Turns the payment form's state into fees, references, journal types and checks, as free
 * functions over a fixed table of nine kinds. Each key is looked up in that table to find its
 * journal type and extra record, with a fallback for unknown keys. amountDue and reference branch
 * on the key directly, reading fixed constants or the club's settings tables. firstFailedCheck
 * decides whether a form may be saved, and journal sums saturate so that no stored amount can
 * overflow them.
 */
#include "pages/finance/paiements_fee_model.h"

#include <limits>

#include "models/belt_grades.h"
#include "models/french_months.h"
#include "models/text_rules.h"
#include "pages/components/amount_text.h"

namespace pages::paiements {

using models::FinancialTransactionType;
using services::PaymentRecordKind;

namespace {

// One payment kind: the key the page passes around, the journal type its entries get, and the
// extra record it writes, where none means the journal entry alone.
struct Kind {
  QString key;
  FinancialTransactionType type;
  PaymentRecordKind record;
};

// The payment kinds in the page's order; each is labelled as its journal type.
const std::vector<Kind>& kinds() {
  // Built on the first call and kept for the program's life, so kindOf can hand out pointers into
  // it.
  static const std::vector<Kind> all = {
      {QStringLiteral("registration"), FinancialTransactionType::registration, PaymentRecordKind::registration},
      {QStringLiteral("reRegistration"), FinancialTransactionType::reRegistration, PaymentRecordKind::none},
      {QStringLiteral("dobok"), FinancialTransactionType::dobok, PaymentRecordKind::none},
      {QStringLiteral("licenseInsurance"), FinancialTransactionType::licenseInsurance, PaymentRecordKind::insurance},
      {QStringLiteral("passport"), FinancialTransactionType::passport, PaymentRecordKind::none},
      {QStringLiteral("reinsurance"), FinancialTransactionType::reinsurance, PaymentRecordKind::none},
      {QStringLiteral("training"), FinancialTransactionType::training, PaymentRecordKind::training},
      {QStringLiteral("grade"), FinancialTransactionType::grade, PaymentRecordKind::grade},
      {QStringLiteral("belt"), FinancialTransactionType::belt, PaymentRecordKind::belt},
  };
  return all;
}

// Sums that a stored amount could push past 64 bits stop at the bound.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Each test runs before adding, where it cannot overflow itself. Example: a = kMax - 5 and b =
  // 10 gives a > kMax - 10, so kMax is returned instead of a wrapped sum.
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// Linear search over the nine kinds. It returns null for any other key, and each caller below
// turns that into its own fallback.
const Kind* kindOf(const QString& key) {
  for (const Kind& k : kinds())
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace

const QStringList& paymentTypes() {
  // Filled once from the kinds table, so the page's list order and its index-to-key mapping follow
  // that table.
  static const QStringList keys = [] {
    QStringList out;
    for (const Kind& k : kinds()) out << k.key;
    return out;
  }();
  return keys;
}

QString paymentTypeLabel(const QString& key) {
  const Kind* k = kindOf(key);
  return k ? journalTypeLabel(k->type) : key;
}

FinancialTransactionType transactionType(const QString& key) {
  const Kind* k = kindOf(key);
  return k ? k->type : FinancialTransactionType::training;
}

PaymentRecordKind recordKind(const QString& key) {
  const Kind* k = kindOf(key);
  return k ? k->record : PaymentRecordKind::none;
}

QString journalTypeLabel(FinancialTransactionType type) { return models::financialTransactionTypeLabels(type).payment; }

std::optional<std::int64_t> parseWholeNumber(const QString& text) {
  const QString digits = models::text::trimmed(text);
  if (digits.isEmpty()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const int digit = c.unicode() - u'0';
    // Checked before multiplying, because value * 10 + digit fits only while value <= (kMax -
    // digit) / 10. Example: for "9223372036854775808" the last digit fails this test, so the text
    // is rejected rather than wrapped.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool isChildRegistrationAge(std::int64_t age) { return models::isChildRegistrationAge(age); }

std::int64_t amountDue(const PaymentForm& form, const std::optional<models::FinancialSettings>& settings,
                       const QDate& today) {
  if (!form.student) return 0;
  const QString& key = form.paymentType;
  if (key == u"registration") return models::registrationFee(form.student->birthDate.date(), today);
  if (key == u"reRegistration") return kReRegistration;
  if (key == u"dobok") {
    const std::optional<std::int64_t> size = parseWholeNumber(form.size);
    if (!size) return 0;
    // Sizes from 150 cm up take the large uniform: "150" gives 15000, "149" gives 12000, and a
    // size that does not parse gives 0.
    return *size >= kLargeDobokFromCm ? kLargeDobok : kSmallDobok;
  }
  if (key == u"licenseInsurance") return kLicenseInsurance;
  if (key == u"passport") return kPassport;
  if (key == u"reinsurance") return kReinsurance;
  // The settings-based kinds cost 0 until settings are loaded. A grade or belt missing from its
  // table also costs 0.
  if (key == u"training") return settings ? settings->trainingMonthlyAmount : 0;
  if (key == u"grade") return settings ? settings->gradeFees.value(form.grade, 0) : 0;
  if (key == u"belt") return settings ? settings->beltFees.value(form.belt, 0) : 0;
  return 0;
}

QString reference(const PaymentForm& form, const QString& season) {
  const QString& key = form.paymentType;
  // Only the uniform, training, grade and belt kinds carry their own reference. Every other kind
  // is referenced by the season, so that kind's payments in one season share a reference and
  // advanceOf adds them up.
  if (key == u"dobok") {
    const QString size = models::text::trimmed(form.size);
    return size.isEmpty() ? QStringLiteral("Taille non renseignée") : size + QStringLiteral(" cm");
  }
  if (key == u"training") return models::monthReference(form.month, form.year);
  if (key == u"grade") return form.grade;
  if (key == u"belt") return form.belt;
  return season;
}

// The first failure wins, in this order: member, signed-in user, settings, the kind's own field,
// then the amount. Example: a size of "0" parses but fails the positive-size test.
std::optional<QString> firstFailedCheck(const PaymentForm& form, bool signedIn, bool hasSettings) {
  if (!form.student) return QStringLiteral("Veuillez sélectionner un pratiquant.");
  if (!signedIn) return QStringLiteral("Aucun utilisateur connecté.");
  if (!hasSettings) return QStringLiteral("Les paramètres financiers sont indisponibles.");
  if (form.paymentType == u"dobok") {
    const std::optional<std::int64_t> size = parseWholeNumber(form.size);
    if (!size || *size <= 0) return QStringLiteral("Veuillez saisir une taille valide en centimètres.");
  }
  if (form.paymentType == u"grade" && models::text::trimmed(form.grade).isEmpty())
    return QStringLiteral("Veuillez sélectionner le grade concerné.");
  if (form.paymentType == u"belt" && models::text::trimmed(form.belt).isEmpty())
    return QStringLiteral("Veuillez sélectionner la ceinture concernée.");
  const std::optional<std::int64_t> amount = parseWholeNumber(form.amount);
  // The typed amount is checked, not amountDue, since the field may have been edited. "0" and an
  // empty field both fail.
  if (!amount || *amount < 1) return QStringLiteral("Le montant calculé est invalide.");
  return std::nullopt;
}

std::int64_t advanceOf(const std::vector<models::FinancialTransaction>& entries, const QString& studentId,
                       FinancialTransactionType type, const QString& reference) {
  std::int64_t sum = 0;
  for (const models::FinancialTransaction& e : entries)
    if (e.studentId == studentId && e.type == type && e.reference == reference) sum = saturatingAdd(sum, e.amount);
  return sum;
}

std::int64_t remainingAmount(std::int64_t amountDue, std::int64_t amount, std::int64_t advance) {
  // Negating kMin does not fit in 64 bits, so that advance is negated as kMax instead. Example:
  // due 10000, paid 6000, advance 3000 gives 1000; with an advance of 5000, the -1000 is clamped
  // to 0.
  const std::int64_t left = saturatingAdd(saturatingAdd(amountDue, -amount), advance == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -advance);
  return left > 0 ? left : 0;
}

QString amountText(std::int64_t amount) { return groupedDigits(amount) + QStringLiteral(" FCFA"); }

}  // namespace pages::paiements
