/*
 * Lays out a table as one block of rows, or flows it as one piece per row. layoutRows sizes the
 * columns, lays out each cell inside its padding, makes each row as tall as its tallest padded
 * cell and aligns shorter contents. RowBlock paints fills, contents and borders and can split
 * itself between lines of its cells. In a flow all rows share one run id, and header rows repeat
 * on later pages through a shared Repeat.
 */
#include "platform/pdf/layout/table_node.h"

#include <algorithm>

#include "platform/pdf/layout/composite_block.h"
#include "platform/pdf/layout/flow_tools.h"

namespace pdf::layout {

namespace {

// Returned as the natural width: far wider than any page, so the table asks for all the width it
// can get.
constexpr qreal kFillAllWidth = 1e7;
// Lets a row that overshoots the room only by rounding still count as fitting.
constexpr qreal kEpsilon = 0.01;

// A border line is a filled rectangle; an invisible side draws nothing.
void drawLine(QPainter& painter, const BorderSide& side, const QRectF& rect) {
  if (!side.visible()) return;
  painter.fillRect(rect, side.color);
}

// Cells sit side by side at their column widths; the row is as wide as their sum.
class RowBlock : public Block {
 public:
  struct Cell {
    std::shared_ptr<const Block> content;
    // From the cell's top-left: the padding plus any vertical alignment shift.
    QPointF contentOffset;
    std::optional<QColor> fill;
    // Kept so that split can rebuild the offsets of both parts.
    EdgeInsets padding;
  };

  RowBlock(qreal height, std::vector<qreal> widths, std::vector<Cell> cells, std::optional<QColor> fill,
           const TableBorder& border)
      : Block(sum(widths), height),
        m_widths(std::move(widths)),
        m_cells(std::move(cells)),
        m_fill(std::move(fill)),
        m_border(border) {}

  // The row fill is painted first, then cell fills and contents, and borders last so that they lie
  // on top.
  void paint(QPainter& painter, QPointF topLeft, const PaintContext& context) const override {
    const qreal h = height();
    if (m_fill) painter.fillRect(QRectF(topLeft, QSizeF(width(), h)), *m_fill);
    qreal x = topLeft.x();
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
      const Cell& cell = m_cells[i];
      if (cell.fill) painter.fillRect(QRectF(x, topLeft.y(), m_widths[i], h), *cell.fill);
      if (cell.content) cell.content->paint(painter, QPointF(x, topLeft.y()) + cell.contentOffset, PaintContext{});
      x += m_widths[i];
    }

    // Lines are centred on the cell edges; horizontal ones reach over the vertical
    // ones so that corners are closed.
    const qreal top = topLeft.y();
    const qreal left = topLeft.x();
    const qreal right = left + width();
    // Within a run, only the first row draws the outside top border; each later row draws the
    // inner line as its top edge, so each inner line is drawn once.
    const BorderSide& above = context.firstInRun ? m_border.top : m_border.horizontalInside;
    const qreal overLeft = m_border.left.visible() ? m_border.left.width / 2 : 0;
    const qreal overRight = m_border.right.visible() ? m_border.right.width / 2 : 0;
    auto horizontal = [&](const BorderSide& side, qreal y) {
      drawLine(painter, side,
               QRectF(left - overLeft, y - side.width / 2, width() + overLeft + overRight, side.width));
    };
    auto vertical = [&](const BorderSide& side, qreal atX) {
      drawLine(painter, side, QRectF(atX - side.width / 2, top, side.width, h));
    };
    vertical(m_border.left, left);
    qreal edge = left;
    // One inner line between each pair of adjacent columns: 3 columns give 2 lines.
    for (std::size_t i = 0; i + 1 < m_widths.size(); ++i) {
      edge += m_widths[i];
      vertical(m_border.verticalInside, edge);
    }
    vertical(m_border.right, right);
    horizontal(above, top);
    if (context.lastInRun) horizontal(m_border.bottom, top + h);
  }

  // A row taller than the room is cut between lines of its cells: the part above
  // goes on this page, the rest (the cells' paddings again) on the next. Every cell
  // that does not fit must give up at least a line, so that the rest is shorter.
  std::optional<BlockSplit> split(qreal room) const override {
    // A row that fits is returned whole as the head, with no tail.
    if (height() <= room + kEpsilon) return BlockSplit{std::make_shared<RowBlock>(*this), nullptr};
    std::vector<Cell> heads = m_cells;
    std::vector<Cell> tails = m_cells;
    qreal headHeight = 0;
    qreal tailHeight = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
      const Cell& cell = m_cells[i];
      const EdgeInsets& padding = cell.padding;
      // Both parts restart at the top padding, so a split row drops its vertical alignment shift.
      heads[i].contentOffset = tails[i].contentOffset = QPointF(padding.left, padding.top);
      // A cell whose content fits keeps all of it in the head and is empty in the tail.
      tails[i].content = nullptr;
      // Example: room 100 and padding 5 above and below; content 120 is cut at 90, and the tail
      // row is the rest plus 10.
      if (cell.content && cell.content->height() > room - padding.vertical() + kEpsilon) {
        auto parts = cell.content->split(room - padding.vertical());
        // If any cell that overflows cannot be cut, the whole row cannot be split.
        if (!parts || !parts->head || !parts->tail) return std::nullopt;
        heads[i].content = parts->head;
        tails[i].content = parts->tail;
        tailHeight = std::max(tailHeight, parts->tail->height() + padding.vertical());
      }
      headHeight = std::max(headHeight, (heads[i].content ? heads[i].content->height() : 0) + padding.vertical());
    }
    return BlockSplit{std::make_shared<RowBlock>(headHeight, m_widths, std::move(heads), m_fill, m_border),
                      std::make_shared<RowBlock>(tailHeight, m_widths, std::move(tails), m_fill, m_border)};
  }

 private:
  static qreal sum(const std::vector<qreal>& values) {
    qreal total = 0;
    for (qreal v : values) total += v;
    return total;
  }

  std::vector<qreal> m_widths;
  std::vector<Cell> m_cells;
  std::optional<QColor> m_fill;
  TableBorder m_border;
};

// A whole table outside a flow (in a box or a single page).
class TableBlock : public Block {
 public:
  TableBlock(qreal width, qreal height, std::vector<std::shared_ptr<const Block>> rows)
      : Block(width, height), m_rows(std::move(rows)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    qreal y = topLeft.y();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
      // Each row gets its own place in the run, so only the first row draws the top border and
      // only the last draws the bottom.
      m_rows[i]->paint(painter, QPointF(topLeft.x(), y), PaintContext{i == 0, i + 1 == m_rows.size()});
      y += m_rows[i]->height();
    }
  }

 private:
  std::vector<std::shared_ptr<const Block>> m_rows;
};

}  // namespace

TableNode::TableNode(Table table) : m_table(std::move(table)) {
  // The column count is the longest row's cell count; shorter rows get empty cells.
  for (const TableRow& row : m_table.rows()) m_columns = std::max(m_columns, static_cast<int>(row.cells.size()));
}

qreal TableNode::naturalWidth() const { return kFillAllWidth; }

// Fixed columns take their value, and flexible columns share what is left by their parts. Columns
// past the given widths count as flex 1, and negative values count as 0. Example: width 500 with
// fixed 100, flex 1 and flex 3 leaves 400 free, giving 100 and 300. Fixed widths are never shrunk.
std::vector<qreal> TableNode::columnWidths(qreal width) const {
  std::vector<qreal> widths(static_cast<std::size_t>(m_columns), 0);
  const QList<ColumnWidth>& columns = m_table.columnWidths();
  qreal fixed = 0;
  qreal parts = 0;
  for (int i = 0; i < m_columns; ++i) {
    const ColumnWidth column = i < columns.size() ? columns[i] : ColumnWidth::flex(1);
    if (column.isFixed) {
      fixed += std::max<qreal>(0, column.value);
    } else {
      parts += std::max<qreal>(0, column.value);
    }
  }
  const qreal free = std::max<qreal>(0, width - fixed);
  for (int i = 0; i < m_columns; ++i) {
    const ColumnWidth column = i < columns.size() ? columns[i] : ColumnWidth::flex(1);
    const qreal value = std::max<qreal>(0, column.value);
    widths[static_cast<std::size_t>(i)] = column.isFixed ? value : (parts > 0 ? free * value / parts : 0);
  }
  return widths;
}

std::vector<std::shared_ptr<const Block>> TableNode::layoutRows(qreal width) const {
  const std::vector<qreal> widths = columnWidths(width);
  std::vector<std::shared_ptr<const Block>> rows;
  rows.reserve(static_cast<std::size_t>(m_table.rows().size()));
  for (const TableRow& row : m_table.rows()) {
    std::vector<RowBlock::Cell> cells(widths.size());
    std::vector<EdgeInsets> paddings(widths.size(), m_table.cellPadding());
    qreal rowHeight = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      // A cell's own padding overrides the table's.
      const EdgeInsets padding = i < static_cast<std::size_t>(row.cells.size())
                                     ? row.cells[static_cast<qsizetype>(i)].padding.value_or(m_table.cellPadding())
                                     : m_table.cellPadding();
      paddings[i] = padding;
      cells[i].padding = padding;
      qreal contentHeight = 0;
      if (i < static_cast<std::size_t>(row.cells.size())) {
        const TableCell& cell = row.cells[static_cast<qsizetype>(i)];
        cells[i].fill = cell.fill;
        if (!cell.content.isNull()) {
          cells[i].content = cell.content.node()->layout(std::max<qreal>(0, widths[i] - padding.horizontal()),
                                                         std::nullopt);
          contentHeight = cells[i].content->height();
        }
      }
      // Missing or empty cells still count their padding toward the row height.
      rowHeight = std::max(rowHeight, contentHeight + padding.vertical());
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const qreal contentHeight = cells[i].content ? cells[i].content->height() : 0;
      // Example: row 40, padding 4 above and below, content 12: room is 20, so Middle shifts the
      // content by 10 and Bottom by 20.
      const qreal room = rowHeight - paddings[i].vertical() - contentHeight;
      qreal dy = 0;
      if (m_table.verticalAlignment() == CellVerticalAlignment::Middle) dy = room / 2;
      if (m_table.verticalAlignment() == CellVerticalAlignment::Bottom) dy = room;
      cells[i].contentOffset = QPointF(paddings[i].left, paddings[i].top + dy);
    }
    rows.push_back(std::make_shared<RowBlock>(rowHeight, widths, std::move(cells), row.fill, m_table.border()));
  }
  return rows;
}

// The height asked for is ignored; the table is as tall as its rows.
std::shared_ptr<const Block> TableNode::layout(qreal width, std::optional<qreal>) const {
  auto rows = layoutRows(width);
  qreal height = 0;
  for (const auto& row : rows) height += row->height();
  return std::make_shared<TableBlock>(width, height, std::move(rows));
}

void TableNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  const auto rows = layoutRows(width);
  // One id serves both as the run that joins the rows' borders and as the scope of the header
  // repeat.
  const std::uint64_t run = nextScopeId();
  const std::size_t headerCount = std::min(rows.size(), static_cast<std::size_t>(m_table.headerRows()));
  auto header = std::make_shared<std::vector<FlowPiece>>();
  for (std::size_t i = 0; i < headerCount; ++i) {
    // Header rows keep with the next piece, so they never end a page alone; the same pieces are
    // what repeat.
    header->push_back(FlowPiece{rows[i], 0, run, true, nullptr});
  }
  out.insert(out.end(), header->begin(), header->end());
  Repeats repeats;
  if (!header->empty()) repeats = std::make_shared<std::vector<Repeat>>(std::vector<Repeat>{Repeat{run, header}});
  // The first rows stay together (and with the header rows, which stay with them).
  const std::size_t kept = headerCount + static_cast<std::size_t>(std::max(1, m_table.rowsKeptWithHeader()));
  for (std::size_t i = headerCount; i < rows.size(); ++i) {
    // Example: 1 header row and rowsKeptWithHeader 2 make kept 3, so row 1 keeps with row 2 but
    // row 2 does not keep with row 3. The last row never keeps with the next piece.
    out.push_back(FlowPiece{rows[i], 0, run, i + 1 < kept && i + 1 < rows.size(), repeats});
  }
}

}  // namespace pdf::layout
