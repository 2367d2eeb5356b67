#pragma once

#include <QList>
#include <utility>
#include <variant>

#include "quillforge/models/docx_paragraph.h"
#include "quillforge/models/docx_table.h"

namespace quillforge {

using DocxBlock = std::variant<DocxParagraph, DocxTable>;

// An ordered list of blocks, appended in reading order.
class DocxDocument {
 public:
  void append(DocxBlock block) { m_content.append(std::move(block)); }

  // A copy of the blocks, in order.
  QList<DocxBlock> content() const { return m_content; }

  // The top-level paragraphs in order; paragraphs inside table cells are not among them.
  QList<DocxParagraph> paragraphs() const;

 private:
  QList<DocxBlock> m_content;
};

}  // namespace quillforge
