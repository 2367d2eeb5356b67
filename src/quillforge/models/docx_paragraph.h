#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "quillforge/models/docx_enums.h"
#include "quillforge/models/docx_run.h"

namespace quillforge {

class DocxParagraph {
 public:
  DocxParagraph() = default;
  explicit DocxParagraph(QList<DocxRun> runs,
                         DocxParagraphStyle style = DocxParagraphStyle::normal,
                         DocxAlignment alignment = DocxAlignment::left,
                         bool pageBreakBefore = false)
      : m_runs(std::move(runs)),
        m_style(style),
        m_alignment(alignment),
        m_pageBreakBefore(pageBreakBefore) {}

  // One run of that text, style normal.
  static DocxParagraph text(const QString& text, DocxAlignment alignment = DocxAlignment::left);

  // One run of that text in the heading style of the level: 2, 3 and 4 have their own,
  // every other level is a level-1 heading.
  static DocxParagraph heading(const QString& text, int level,
                               DocxAlignment alignment = DocxAlignment::left,
                               bool pageBreakBefore = false);

  const QList<DocxRun>& runs() const { return m_runs; }
  DocxParagraphStyle style() const { return m_style; }
  DocxAlignment alignment() const { return m_alignment; }
  bool pageBreakBefore() const { return m_pageBreakBefore; }

  friend bool operator==(const DocxParagraph&, const DocxParagraph&) = default;

 private:
  QList<DocxRun> m_runs;
  DocxParagraphStyle m_style = DocxParagraphStyle::normal;
  DocxAlignment m_alignment = DocxAlignment::left;
  bool m_pageBreakBefore = false;
};

}  // namespace quillforge
