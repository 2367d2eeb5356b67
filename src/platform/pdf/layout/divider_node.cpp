/*
 * Lays out a rule that fills the width given, with a block height that is the larger of the
 * style's height and thickness. The bar paints vertically centred in that block.
 */
#include "platform/pdf/layout/divider_node.h"

#include <algorithm>

namespace pdf::layout {

namespace {

class DividerBlock : public Block {
 public:
  DividerBlock(qreal width, const DividerStyle& style)
      : Block(width, std::max(style.height, style.thickness)), m_style(style) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    // A zero or negative thickness keeps the block's height but paints nothing.
    if (m_style.thickness <= 0) return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.color);
    const qreal top = topLeft.y() + (height() - m_style.thickness) / 2;
    painter.drawRect(QRectF(topLeft.x(), top, width(), m_style.thickness));
    painter.restore();
  }

 private:
  DividerStyle m_style;
};

}  // namespace

std::shared_ptr<const Block> DividerNode::layout(qreal width, std::optional<qreal>) const {
  return std::make_shared<DividerBlock>(width, m_style);
}

}  // namespace pdf::layout
