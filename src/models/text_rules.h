#pragma once

#include <QString>

// Text rules of the records and pages: blanks are every Unicode white space (the
// no-break spaces included) and the byte order mark, as the program always trimmed.
namespace models::text {

bool isBlankChar(QChar c);
// `value` without leading and trailing blanks.
QString trimmed(const QString& value);
// Whether nothing but blanks remains.
bool isBlank(const QString& value);
// Unicode lower case, independent of the machine's locale.
QString lowerCased(const QString& value);

}  // namespace models::text
