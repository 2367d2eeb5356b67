#pragma once

#include <QString>
#include <utility>

#include "quillforge/models/docx_enums.h"

namespace quillforge {

// A stretch of text. A line feed in the text is a line break within the paragraph.
// Runs carry no character formatting: they take their paragraph style's.
class DocxRun {
 public:
  DocxRun() = default;
  explicit DocxRun(QString text, DocxScript script = DocxScript::baseline)
      : m_text(std::move(text)), m_script(script) {}

  const QString& text() const { return m_text; }
  DocxScript script() const { return m_script; }

  friend bool operator==(const DocxRun&, const DocxRun&) = default;

 private:
  QString m_text;
  DocxScript m_script = DocxScript::baseline;
};

}  // namespace quillforge
