#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Field rules shared by the forms. Each takes the field's text, possibly none, and
// gives the message to show under the field, or none when the value passes.
namespace pages::validators {

using Text = std::optional<QString>;
using Message = std::optional<QString>;

// A text from QML: null and undefined are no value.
Text fromVariant(const QVariant& value);
// The message as QML shows it: the empty text when there is none.
inline QString shown(const Message& message) { return message.value_or(QString()); }

// Required, then the address form: something, an at sign, something, a point, something.
Message email(const Text& value);
// No value or the empty text gives `message`; blanks alone count as empty.
Message required(const Text& value, const QString& message);
// Required only; no trimming, no length rule.
Message password(const Text& value);
// At least six characters as typed.
Message newPassword(const Text& value);
// Must equal `password` exactly.
Message confirmation(const Text& value, const QString& password);

}  // namespace pages::validators
