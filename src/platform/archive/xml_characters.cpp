/*
 * Filters UTF-16 text for XML 1.0 in two passes: a scan that returns the input as it is when
 * nothing must go, then a copy from the first offending unit on that keeps valid surrogate pairs
 * and every unit kept() allows.
 */
#include "platform/archive/xml_characters.h"

namespace archive {

namespace {

// Units from U+0020 up pass except U+FFFE and U+FFFF; surrogates are never passed in, as the
// callers deal with them first.
bool kept(char16_t unit, XmlControls controls) {
  if (unit < 0x20) {
    if (controls == XmlControls::allButNul) return unit != 0;
    return unit == 0x09 || unit == 0x0A || unit == 0x0D;
  }
  return unit != 0xFFFE && unit != 0xFFFF;
}

}  // namespace

QString xmlCharacters(const QString& text, XmlControls controls) {
  const qsizetype size = text.size();
  qsizetype i = 0;
  // Most texts are clean: handed back untouched.
  for (; i < size; ++i) {
    const QChar c = text.at(i);
    // A valid pair is skipped whole, so its low half is never looked at alone.
    if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate() || !kept(c.unicode(), controls)) break;
  }
  if (i == size) return text;
  // Copies the clean prefix, e.g. "ab", U+0001, "c" with whiteSpaceOnly stops at i = 2, so the
  // result starts as "ab" and then gets "c".
  QString result = text.left(i);
  result.reserve(size);
  for (; i < size; ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
      result += c;
      result += text.at(++i);
    } else if (!c.isSurrogate() && kept(c.unicode(), controls)) {
      result += c;
    }
  }
  return result;
}

}  // namespace archive
