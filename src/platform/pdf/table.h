#pragma once

#include <QList>
#include <QStringList>
#include <optional>

#include "platform/pdf/element.h"
#include "platform/pdf/pdf_style.h"

namespace pdf {

// A column's share of a table's width: a fixed width, or parts of what the fixed
// columns leave (columns without a width set take one part each).
struct ColumnWidth {
  static ColumnWidth flex(qreal parts = 1) { return {false, parts}; }
  static ColumnWidth fixed(qreal points) { return {true, points}; }
  bool isFixed = false;
  qreal value = 1;
};

struct TableBorder {
  BorderSide left{};
  BorderSide top{};
  BorderSide right{};
  BorderSide bottom{};
  BorderSide horizontalInside{};
  BorderSide verticalInside{};

  // Every line, outside and inside.
  static TableBorder all(qreal width, const QColor& color = Qt::black) {
    const BorderSide side{width, color};
    return {side, side, side, side, side, side};
  }
};

enum class CellVerticalAlignment { Top, Middle, Bottom };

struct TableCell {
  TableCell(Element content = {}) : content(std::move(content)) {}  // NOLINT: cells read as their content
  Element content;
  std::optional<QColor> fill{};
  std::optional<EdgeInsets> padding{};  // the table's cell padding when unset
};

struct TableRow {
  QList<TableCell> cells{};
  std::optional<QColor> fill{};
};

// A grid of cells. In a flowing page body the table continues over as many pages as
// it needs, row by row, its header rows repeated at the top of each page; a row
// taller than a page is cut between lines of text and goes on at the top of the next.
class Table {
 public:
  Table& setColumnWidths(QList<ColumnWidth> widths);
  Table& setBorder(const TableBorder& border);
  Table& setCellPadding(const EdgeInsets& padding);
  Table& setVerticalAlignment(CellVerticalAlignment alignment);
  // The first `count` rows: repeated on every page the table continues on, and kept
  // on the page of the first row below them.
  Table& setHeaderRows(int count);
  // In a flowing page body, the first `count` rows below the header rows stay on one
  // page (1 unless set).
  Table& setRowsKeptWithHeader(int count);
  Table& addRow(TableRow row);
  Table& addRow(QList<TableCell> cells, std::optional<QColor> fill = std::nullopt);

  const QList<ColumnWidth>& columnWidths() const { return m_columnWidths; }
  const TableBorder& border() const { return m_border; }
  const EdgeInsets& cellPadding() const { return m_cellPadding; }
  CellVerticalAlignment verticalAlignment() const { return m_verticalAlignment; }
  int headerRows() const { return m_headerRows; }
  int rowsKeptWithHeader() const { return m_rowsKeptWithHeader; }
  const QList<TableRow>& rows() const { return m_rows; }

  Element toElement() const;
  operator Element() const { return toElement(); }  // NOLINT: a table is an element

 private:
  QList<ColumnWidth> m_columnWidths;
  TableBorder m_border;
  EdgeInsets m_cellPadding = EdgeInsets::all(5);
  CellVerticalAlignment m_verticalAlignment = CellVerticalAlignment::Top;
  int m_headerRows = 0;
  int m_rowsKeptWithHeader = 1;
  QList<TableRow> m_rows;
};

// The look of a plain text table.
struct TextTableStyle {
  TextStyle headerStyle{.bold = true};
  TextStyle cellStyle{};
  std::optional<QColor> headerFill{};
  EdgeInsets cellPadding = EdgeInsets::all(5);
  TableBorder border = TableBorder::all(0.5);
  QList<ColumnWidth> columnWidths{};  // even shares when empty
  CellVerticalAlignment verticalAlignment = CellVerticalAlignment::Top;
};

// A grid of texts: the header row (none when `headers` is empty) over the rows.
Table textTable(const QStringList& headers, const QList<QStringList>& rows, const TextTableStyle& style = {});

}  // namespace pdf
