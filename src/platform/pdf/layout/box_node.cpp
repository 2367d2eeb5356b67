/*
 * Lays a child out inside margin, border and padding, then paints a fill, the child, and a border
 * on top. BoxNode::layout subtracts the insets from the room given and lays the child out in what
 * remains. It builds a BoxBlock holding the style and the child's block. Margin lies outside the
 * fill, while border and padding both push the child inward.
 */
#include "platform/pdf/layout/box_node.h"

#include <QPainterPath>
#include <algorithm>

namespace pdf::layout {

namespace {

class BoxBlock : public Block {
 public:
  BoxBlock(qreal width, qreal height, const BoxStyle& style, std::shared_ptr<const Block> child)
      : Block(width, height), m_style(style), m_child(std::move(child)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    const EdgeInsets& margin = m_style.margin;
    // Sizes are clamped at zero, so margins wider than the block give an empty rectangle instead
    // of a negative one.
    const QRectF outer(topLeft.x() + margin.left, topLeft.y() + margin.top,
                       std::max<qreal>(0, width() - margin.horizontal()),
                       std::max<qreal>(0, height() - margin.vertical()));
    const qreal border = m_style.borderWidth;
    // The border is drawn inside the box's edge, so the box never grows past its width.
    const QRectF edge = outer.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    // The stroke is centred on edge, which sits half a border inside, so its radius shrinks by
    // half the border. With radius 6 and border 2, the stroke uses 5 and its outer curve meets the
    // fill's corner.
    const qreal radius = std::max<qreal>(0, m_style.radius - border / 2);
    if (m_style.fill.alpha() > 0) {
      painter.save();
      painter.setPen(Qt::NoPen);
      painter.setBrush(m_style.fill);
      if (m_style.radius > 0) {
        painter.drawRoundedRect(outer, m_style.radius, m_style.radius);
      } else {
        painter.drawRect(outer);
      }
      painter.restore();
    }
    if (m_child) {
      const EdgeInsets& padding = m_style.padding;
      // The child paints after the fill and before the border, so the border stays visible over a
      // child that reaches the edge.
      m_child->paint(painter, outer.topLeft() + QPointF(border + padding.left, border + padding.top), PaintContext{});
    }
    if (border > 0 && m_style.borderColor.alpha() > 0) {
      painter.save();
      QPen pen(m_style.borderColor, border);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      if (radius > 0) {
        painter.drawRoundedRect(edge, radius, radius);
      } else {
        painter.drawRect(edge);
      }
      painter.restore();
    }
  }

 private:
  BoxStyle m_style;
  std::shared_ptr<const Block> m_child;
};

}  // namespace

BoxNode::BoxNode(NodePtr child, const BoxStyle& style) : m_child(std::move(child)), m_style(style) {}

qreal BoxNode::insetWidth() const {
  // The border counts twice, once per side: margins 4+4, border 1 and padding 8+8 give 26.
  return m_style.margin.horizontal() + 2 * m_style.borderWidth + m_style.padding.horizontal();
}

qreal BoxNode::insetHeight() const {
  return m_style.margin.vertical() + 2 * m_style.borderWidth + m_style.padding.vertical();
}

qreal BoxNode::naturalWidth() const { return insetWidth() + (m_child ? m_child->naturalWidth() : 0); }

std::shared_ptr<const Block> BoxNode::layout(qreal width, std::optional<qreal> height) const {
  const qreal innerWidth = std::max<qreal>(0, width - insetWidth());
  std::optional<qreal> innerHeight;
  if (height) innerHeight = std::max<qreal>(0, *height - insetHeight());
  std::shared_ptr<const Block> child = m_child ? m_child->layout(innerWidth, innerHeight) : nullptr;
  const qreal contentHeight = insetHeight() + (child ? child->height() : 0);
  // A given height is a minimum: asked for 40 with content of 55, the box is 55 high.
  return std::make_shared<BoxBlock>(width, height ? std::max(*height, contentHeight) : contentHeight, m_style,
                                    std::move(child));
}

}  // namespace pdf::layout
