#pragma once

#include <QPainter>
#include <QPointF>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pdf::layout {

// Where a block sits among the blocks of one table on one page: only the first and
// the last of such a run draw the table's outside top and bottom borders.
struct PaintContext {
  bool firstInRun = true;
  bool lastInRun = true;
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// A block cut in two: the part that fits and the rest.
struct BlockSplit {
  BlockPtr head;
  BlockPtr tail;
};

// A laid-out piece of content with a fixed size, ready to paint.
class Block {
 public:
  Block(qreal width, qreal height) : m_width(width), m_height(height) {}
  virtual ~Block() = default;
  qreal width() const { return m_width; }
  qreal height() const { return m_height; }
  virtual void paint(QPainter& painter, QPointF topLeft, const PaintContext& context) const = 0;
  // Cuts the block at a height of at most `room`, between lines of text; nothing when
  // no part fits there or the block cannot be cut.
  virtual std::optional<BlockSplit> split(qreal /*room*/) const { return std::nullopt; }

 private:
  qreal m_width;
  qreal m_height;
};

// Takes room and paints nothing.
class EmptyBlock : public Block {
 public:
  using Block::Block;
  void paint(QPainter&, QPointF, const PaintContext&) const override {}
};

struct FlowPiece;

// What a page repeats at its top when it continues something begun on an earlier
// page: a table's header rows, a heading.
struct Repeat {
  std::uint64_t scope = 0;  // the pieces of one table or one headed body share it
  std::shared_ptr<const std::vector<FlowPiece>> pieces;
};
// Outermost first.
using Repeats = std::shared_ptr<const std::vector<Repeat>>;

// One piece of a flowing page body; consecutive pieces may go to different pages.
struct FlowPiece {
  FlowPiece(BlockPtr block, qreal x = 0, std::uint64_t run = 0, bool keepWithNext = false, Repeats repeats = nullptr)
      : block(std::move(block)), x(x), run(run), keepWithNext(keepWithNext), repeats(std::move(repeats)) {}

  BlockPtr block;
  qreal x = 0;               // from the left edge of the content area
  std::uint64_t run = 0;     // the pieces of one table share a run; 0 for others
  bool keepWithNext = false; // stays on the page of the piece after it
  Repeats repeats;           // put first on a page that continues their scope
  bool gap = false;  // empty room, dropped when it does not fit before a page break
};

// The immutable description behind every element of a document.
class Node {
 public:
  virtual ~Node() = default;
  // The width taken when nothing forces another: the widest unbroken line.
  virtual qreal naturalWidth() const = 0;
  // Lays out at exactly `width`. `height`, when set, is the height the node is asked
  // to fill (a flexible share or a single page's body); most nodes keep their own.
  virtual std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const = 0;
  // Cuts the node into pieces for a flowing body; by default one piece.
  virtual void flow(qreal width, std::vector<FlowPiece>& out) const {
    out.push_back(FlowPiece{layout(width, std::nullopt)});
  }
  // A fixed gap along the axis of the row or column holding it.
  virtual std::optional<qreal> fixedGap() const { return std::nullopt; }
  // Above 0 for a flexible space: its share of a row's or column's free room.
  virtual int spaceFlex() const { return 0; }
};

using NodePtr = std::shared_ptr<const Node>;

}  // namespace pdf::layout
