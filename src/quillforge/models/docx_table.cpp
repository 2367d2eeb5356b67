/*
 * Builds table cells and plain text tables, and reports a table's column count.
 */
#include "quillforge/models/docx_table.h"

namespace quillforge {

DocxTableCell DocxTableCell::text(const QString& text) {
  return DocxTableCell({DocxParagraph::text(text, DocxAlignment::left)});
}

DocxTable DocxTable::simple(const QList<QStringList>& rows) {
  QList<DocxTableRow> tableRows;
  // Rows keep their own lengths: nothing pads a short row to the cell count of the others.
  tableRows.reserve(rows.size());
  for (const QStringList& row : rows) {
    QList<DocxTableCell> cells;
    cells.reserve(row.size());
    for (const QString& text : row) {
      cells.append(DocxTableCell::text(text));
    }
    tableRows.append(DocxTableRow(std::move(cells)));
  }
  return DocxTable(std::move(tableRows),
                   DocxTableBorders::all(DocxBorder(QStringLiteral("000000"), 4,
                                                    DocxBorderStyle::single)));
}

int DocxTable::columnCount() const {
  // An empty table has zero columns; otherwise the first row's cell count is used, and colSpan is
  // ignored.
  return m_rows.isEmpty() ? 0 : static_cast<int>(m_rows.first().cells().size());
}

}  // namespace quillforge
