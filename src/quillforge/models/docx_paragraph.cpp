/*
 * Factory helpers that build single-run paragraphs for plain text and for headings.
 */
#include "quillforge/models/docx_paragraph.h"

namespace quillforge {

DocxParagraph DocxParagraph::text(const QString& text, DocxAlignment alignment) {
  return DocxParagraph({DocxRun(text)}, DocxParagraphStyle::normal, alignment);
}

DocxParagraph DocxParagraph::heading(const QString& text, int level, DocxAlignment alignment,
                                     bool pageBreakBefore) {
  // Level 1, and every level outside 2 to 4 such as 0 or 5, keeps this level-1 style.
  DocxParagraphStyle style = DocxParagraphStyle::heading1;
  switch (level) {
    case 2:
      style = DocxParagraphStyle::heading2;
      break;
    case 3:
      style = DocxParagraphStyle::heading3;
      break;
    case 4:
      style = DocxParagraphStyle::heading4;
      break;
    default:
      break;
  }
  // The text becomes one run, and line feeds in it become line breaks.
  return DocxParagraph({DocxRun(text)}, style, alignment, pageBreakBefore);
}

}  // namespace quillforge
