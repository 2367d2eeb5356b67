/*
 * Builds tables through chained setters that each return the table itself, and wraps a table into
 * a layout element. textTable fills one from plain strings, with styles taken from a
 * TextTableStyle.
 */
#include "platform/pdf/table.h"

#include "platform/pdf/layout/table_node.h"

namespace pdf {

Table& Table::setColumnWidths(QList<ColumnWidth> widths) {
  m_columnWidths = std::move(widths);
  return *this;
}

Table& Table::setBorder(const TableBorder& border) {
  m_border = border;
  return *this;
}

Table& Table::setCellPadding(const EdgeInsets& padding) {
  m_cellPadding = padding;
  return *this;
}

Table& Table::setVerticalAlignment(CellVerticalAlignment alignment) {
  m_verticalAlignment = alignment;
  return *this;
}

Table& Table::setHeaderRows(int count) {
  // A negative count becomes 0, meaning no header rows.
  m_headerRows = std::max(0, count);
  return *this;
}

Table& Table::setRowsKeptWithHeader(int count) {
  // At least one row is always kept with the header, so 0 or less becomes 1.
  m_rowsKeptWithHeader = std::max(1, count);
  return *this;
}

Table& Table::addRow(TableRow row) {
  m_rows.append(std::move(row));
  return *this;
}

Table& Table::addRow(QList<TableCell> cells, std::optional<QColor> fill) {
  return addRow(TableRow{std::move(cells), std::move(fill)});
}

// The node takes its own copy of the table, so later setter calls do not reach an element already
// made.
Element Table::toElement() const { return Element(std::make_shared<layout::TableNode>(*this)); }

Table textTable(const QStringList& headers, const QList<QStringList>& rows, const TextTableStyle& style) {
  Table table;
  table.setColumnWidths(style.columnWidths)
      .setBorder(style.border)
      .setCellPadding(style.cellPadding)
      .setVerticalAlignment(style.verticalAlignment);
  // An empty header list adds no header row and leaves the header count at 0.
  if (!headers.isEmpty()) {
    QList<TableCell> cells;
    for (const QString& header : headers) cells.append(text(header, style.headerStyle));
    // The header row is the first one added, so a count of 1 marks exactly it.
    table.addRow(std::move(cells), style.headerFill).setHeaderRows(1);
  }
  for (const QStringList& row : rows) {
    QList<TableCell> cells;
    for (const QString& value : row) cells.append(text(value, style.cellStyle));
    table.addRow(std::move(cells));
  }
  return table;
}

}  // namespace pdf
