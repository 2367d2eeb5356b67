/*
 * Implements the field checks declared in the header. Each check turns an optional text into an
 * optional French message, and no message means the value passes. fromVariant is the way in from
 * QML and turns an invalid or null variant into no text.
 */
#include "pages/components/form_validators.h"

#include <QRegularExpression>

#include "models/text_rules.h"

namespace pages::validators {

Text fromVariant(const QVariant& value) {
  // Undefined arrives as an invalid variant and null as a null one, so both give no text rather
  // than an empty string.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

Message email(const Text& value) {
  if (!value || models::text::isBlank(*value)) return QStringLiteral("L’adresse e-mail est obligatoire.");
  // \s must match every Unicode blank, as the trimming does.
  static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  if (!pattern.match(models::text::trimmed(*value)).hasMatch()) return QStringLiteral("Adresse e-mail invalide.");
  return std::nullopt;
}

Message required(const Text& value, const QString& message) {
  if (!value || models::text::isBlank(*value)) return message;
  return std::nullopt;
}

Message password(const Text& value) {
  // Only emptiness counts here, so a password of three spaces passes, unlike a blank email.
  if (!value || value->isEmpty()) return QStringLiteral("Le mot de passe est obligatoire.");
  return std::nullopt;
}

Message newPassword(const Text& value) {
  if (!value || value->isEmpty()) return QStringLiteral("Le mot de passe est obligatoire.");
  // Counted in characters, not UTF-16 units.
  if (value->toUcs4().size() < 6) return QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  return std::nullopt;
}

Message confirmation(const Text& value, const QString& password) {
  if (!value || value->isEmpty()) return QStringLiteral("Veuillez confirmer le mot de passe.");
  // The comparison is exact: case and surrounding blanks count.
  if (*value != password) return QStringLiteral("Les mots de passe ne correspondent pas.");
  return std::nullopt;
}

}  // namespace pages::validators
