/*
 * Maps the paragraph styles, alignments and border styles to the text written in the XML parts.
 */
#include "quillforge/models/docx_enums.h"

namespace quillforge {

QString DocxParagraphStyle::styleId() const {
  switch (m_value) {
    case normal:
      return QStringLiteral("Normal");
    case heading1:
      return QStringLiteral("Heading1");
    case heading2:
      return QStringLiteral("Heading2");
    case heading3:
      return QStringLiteral("Heading3");
    case heading4:
      return QStringLiteral("Heading4");
    case listBullet:
      return QStringLiteral("ListBullet");
    case listDash:
      return QStringLiteral("ListDash");
    case listNumber:
      return QStringLiteral("ListNumber");
    case listNumberAlpha:
      return QStringLiteral("ListNumberAlpha");
    case listNumberRoman:
      return QStringLiteral("ListNumberRoman");
  }
  // Reached only for a value outside the enumeration, such as one cast from an integer, which
  // falls back to Normal.
  return QStringLiteral("Normal");
}

QString xmlValue(DocxAlignment alignment) {
  switch (alignment) {
    case DocxAlignment::left:
      return QStringLiteral("left");
    case DocxAlignment::center:
      return QStringLiteral("center");
  }
  // As above, an unlisted value is written as left.
  return QStringLiteral("left");
}

QString xmlValue(DocxBorderStyle style) {
  switch (style) {
    case DocxBorderStyle::single:
      return QStringLiteral("single");
  }
  // single is the only border style, and it is also the fallback.
  return QStringLiteral("single");
}

}  // namespace quillforge
