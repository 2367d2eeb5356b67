#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "quillforge/models/docx_enums.h"
#include "quillforge/models/docx_paragraph.h"

namespace quillforge {

class DocxBorder {
 public:
  // colour as six hexadecimal digits RRGGBB; size in eighths of a point.
  DocxBorder(QString color, int size, DocxBorderStyle style)
      : m_color(std::move(color)), m_size(size), m_style(style) {}

  const QString& color() const { return m_color; }
  int size() const { return m_size; }
  DocxBorderStyle style() const { return m_style; }

  friend bool operator==(const DocxBorder&, const DocxBorder&) = default;

 private:
  QString m_color;
  int m_size;
  DocxBorderStyle m_style;
};

// The four outer sides and the inside horizontal and vertical lines.
class DocxTableBorders {
 public:
  DocxTableBorders(DocxBorder top, DocxBorder left, DocxBorder bottom, DocxBorder right,
                   DocxBorder insideH, DocxBorder insideV)
      : m_top(std::move(top)),
        m_left(std::move(left)),
        m_bottom(std::move(bottom)),
        m_right(std::move(right)),
        m_insideH(std::move(insideH)),
        m_insideV(std::move(insideV)) {}

  // The same border on all six lines.
  static DocxTableBorders all(const DocxBorder& border) {
    return DocxTableBorders(border, border, border, border, border, border);
  }

  const DocxBorder& top() const { return m_top; }
  const DocxBorder& left() const { return m_left; }
  const DocxBorder& bottom() const { return m_bottom; }
  const DocxBorder& right() const { return m_right; }
  const DocxBorder& insideH() const { return m_insideH; }
  const DocxBorder& insideV() const { return m_insideV; }

  friend bool operator==(const DocxTableBorders&, const DocxTableBorders&) = default;

 private:
  DocxBorder m_top;
  DocxBorder m_left;
  DocxBorder m_bottom;
  DocxBorder m_right;
  DocxBorder m_insideH;
  DocxBorder m_insideV;
};

class DocxTableCell {
 public:
  DocxTableCell() = default;
  explicit DocxTableCell(QList<DocxParagraph> paragraphs,
                         DocxVerticalAlignment verticalAlignment = DocxVerticalAlignment::top,
                         int colSpan = 1)
      : m_paragraphs(std::move(paragraphs)),
        m_verticalAlignment(verticalAlignment),
        m_colSpan(colSpan) {}

  // One left-aligned normal paragraph of that text.
  static DocxTableCell text(const QString& text);

  const QList<DocxParagraph>& paragraphs() const { return m_paragraphs; }
  DocxVerticalAlignment verticalAlignment() const { return m_verticalAlignment; }
  int colSpan() const { return m_colSpan; }

  friend bool operator==(const DocxTableCell&, const DocxTableCell&) = default;

 private:
  QList<DocxParagraph> m_paragraphs;
  DocxVerticalAlignment m_verticalAlignment = DocxVerticalAlignment::top;
  int m_colSpan = 1;
};

class DocxTableRow {
 public:
  DocxTableRow() = default;
  explicit DocxTableRow(QList<DocxTableCell> cells) : m_cells(std::move(cells)) {}

  const QList<DocxTableCell>& cells() const { return m_cells; }

  friend bool operator==(const DocxTableRow&, const DocxTableRow&) = default;

 private:
  QList<DocxTableCell> m_cells;
};

class DocxTable {
 public:
  DocxTable(QList<DocxTableRow> rows, DocxTableBorders borders)
      : m_rows(std::move(rows)), m_borders(std::move(borders)) {}

  // A table of text cells with single black borders of size 4 all round and inside.
  static DocxTable simple(const QList<QStringList>& rows);

  const QList<DocxTableRow>& rows() const { return m_rows; }
  const DocxTableBorders& borders() const { return m_borders; }

  // The number of cells of the first row; later rows may have more or fewer.
  int columnCount() const;

  friend bool operator==(const DocxTable&, const DocxTable&) = default;

 private:
  QList<DocxTableRow> m_rows;
  DocxTableBorders m_borders;
};

}  // namespace quillforge
