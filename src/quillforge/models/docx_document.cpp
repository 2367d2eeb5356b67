/*
 * paragraphs keeps only the blocks that hold a DocxParagraph, in order, skipping tables and
 * therefore their cell paragraphs.
 */
#include "quillforge/models/docx_document.h"

namespace quillforge {

QList<DocxParagraph> DocxDocument::paragraphs() const {
  QList<DocxParagraph> result;
  for (const DocxBlock& block : m_content) {
    if (const auto* paragraph = std::get_if<DocxParagraph>(&block)) {
      result.append(*paragraph);
    }
  }
  return result;
}

}  // namespace quillforge
