/*
 * Groups already-laid child blocks into one block. Each child paints at the parent's top-left plus
 * its offset, in list order, so later children paint over earlier ones.
 */
#pragma once

#include <vector>

#include "platform/pdf/layout/node.h"

namespace pdf::layout {

// Blocks painted at offsets inside one block.
class CompositeBlock : public Block {
 public:
  struct Child {
    std::shared_ptr<const Block> block;
    QPointF offset;
  };

  CompositeBlock(qreal width, qreal height, std::vector<Child> children)
      : Block(width, height), m_children(std::move(children)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    for (const Child& child : m_children) child.block->paint(painter, topLeft + child.offset, PaintContext{});
  }

 private:
  std::vector<Child> m_children;
};

}  // namespace pdf::layout
