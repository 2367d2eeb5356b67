#include "models/text_rules.h"

namespace models::text {

bool isBlankChar(QChar c) {
  // QChar::isSpace covers the Unicode separators and the ASCII controls but not
  // U+FEFF, which pasted text often carries.
  return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimmed(const QString& value) {
  qsizetype begin = 0;
  qsizetype end = value.size();
  while (begin < end && isBlankChar(value.at(begin))) ++begin;
  while (end > begin && isBlankChar(value.at(end - 1))) --end;
  if (begin == 0 && end == value.size()) return value;
  return value.mid(begin, end - begin);
}

bool isBlank(const QString& value) {
  for (QChar c : value) {
    if (!isBlankChar(c)) return false;
  }
  return true;
}

QString lowerCased(const QString& value) { return value.toLower(); }

}  // namespace models::text
