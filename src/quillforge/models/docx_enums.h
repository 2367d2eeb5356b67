#pragma once

#include <QString>

namespace quillforge {

// A paragraph's style; its text is the identifier of a style in the styles part, and
// each list style there is bound to its own numbering.
class DocxParagraphStyle {
 public:
  enum Value {
    normal,
    heading1,
    heading2,
    heading3,
    heading4,
    listBullet,
    listDash,
    listNumber,
    listNumberAlpha,
    listNumberRoman,
  };

  constexpr DocxParagraphStyle(Value value = normal) : m_value(value) {}
  constexpr operator Value() const { return m_value; }

  constexpr bool isList() const {
    return m_value == listBullet || m_value == listDash || m_value == listNumber ||
           m_value == listNumberAlpha || m_value == listNumberRoman;
  }

  // The style identifier in the styles part ("Normal", "Heading1", "ListBullet", ...).
  QString styleId() const;

 private:
  Value m_value;
};

// Only the alignments the program uses; left is the paragraph default and never written.
enum class DocxAlignment { left, center };

enum class DocxVerticalAlignment { top };

enum class DocxScript { baseline };

enum class DocxBorderStyle { single };

// The attribute values the document part writes for these.
QString xmlValue(DocxAlignment alignment);
QString xmlValue(DocxBorderStyle style);

}  // namespace quillforge
