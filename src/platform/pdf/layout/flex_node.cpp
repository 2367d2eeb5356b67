/*
 * Lays out a row or a column of child nodes of three kinds: fixed gaps, flexible children
 * (expanded elements or flexible spaces) and content sized by itself. Gaps and content are
 * measured first, and flexible children share the room that remains. Columns stack children with a
 * cross-axis offset. Rows fit content widths through rowWidths, then spread any leftover by the
 * main-axis alignment. flow() splits only columns into their children.
 */
#include "platform/pdf/layout/flex_node.h"

#include <algorithm>

#include "platform/pdf/layout/composite_block.h"
#include "platform/pdf/layout/flow_tools.h"

namespace pdf::layout {

FlexNode::FlexNode(Axis axis, std::vector<Child> children, MainAxisAlignment main, CrossAxisAlignment cross)
    : m_axis(axis), m_children(std::move(children)), m_main(main), m_cross(cross) {}

int FlexNode::flexOf(const Child& child) const {
  // A flex set by expanded() wins; otherwise the node's spaceFlex() decides.
  return child.flex > 0 ? child.flex : child.node->spaceFlex();
}

qreal FlexNode::naturalWidth() const {
  qreal result = 0;
  for (const Child& child : m_children) {
    // A gap in a column is vertical, so it adds nothing to the column's width.
    const qreal w = child.node->fixedGap() ? (m_axis == Axis::Horizontal ? *child.node->fixedGap() : 0)
                                           : child.node->naturalWidth();
    result = m_axis == Axis::Horizontal ? result + w : std::max(result, w);
  }
  return result;
}

qreal FlexNode::crossOffset(qreal room, qreal extent) const {
  switch (m_cross) {
    case CrossAxisAlignment::Center: return std::max<qreal>(0, (room - extent) / 2);
    case CrossAxisAlignment::End: return std::max<qreal>(0, room - extent);
    case CrossAxisAlignment::Start:
    case CrossAxisAlignment::Stretch: break;
  }
  return 0;
}

qreal FlexNode::childWidthInColumn(const Child& child, qreal width) const {
  // Stretch gives every child the column's full width; the other alignments keep the natural
  // width, capped at the column's.
  if (m_cross == CrossAxisAlignment::Stretch) return width;
  return std::min(child.node->naturalWidth(), width);
}

std::shared_ptr<const Block> FlexNode::layout(qreal width, std::optional<qreal> height) const {
  return m_axis == Axis::Vertical ? layoutColumn(width, height) : layoutRow(width);
}

std::shared_ptr<const Block> FlexNode::layoutColumn(qreal width, std::optional<qreal> height) const {
  std::vector<std::shared_ptr<const Block>> blocks(m_children.size());
  std::vector<qreal> extents(m_children.size(), 0);
  qreal used = 0;
  int totalFlex = 0;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    const Child& child = m_children[i];
    if (auto gap = child.node->fixedGap()) {
      extents[i] = *gap;
    } else if (const int flex = flexOf(child); flex > 0) {
      totalFlex += flex;
      // Flexible children are not yet counted in used; the second pass lays them out once the free
      // room is known.
      continue;
    } else {
      blocks[i] = child.node->layout(childWidthInColumn(child, width), std::nullopt);
      extents[i] = blocks[i]->height();
    }
    used += extents[i];
  }
  // Without a height to fill, flexible children get nothing but their own height.
  const qreal free = height ? std::max<qreal>(0, *height - used) : 0;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    const Child& child = m_children[i];
    const int flex = child.node->fixedGap() ? 0 : flexOf(child);
    if (flex <= 0) continue;
    // Example: free 90 with flexes 1 and 2 gives shares of 30 and 60.
    const qreal share = totalFlex > 0 ? free * flex / totalFlex : 0;
    // A bare flexible space only reserves its share and gets no block. An expanded element is laid
    // out with its share as the height to fill and may come out taller, pushing later children
    // down.
    if (child.node->spaceFlex() > 0 && child.flex <= 0) {
      extents[i] = share;
    } else {
      blocks[i] = child.node->layout(childWidthInColumn(child, width), share);
      extents[i] = std::max(share, blocks[i]->height());
    }
  }

  std::vector<CompositeBlock::Child> placed;
  qreal y = 0;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    if (blocks[i]) placed.push_back({blocks[i], QPointF(crossOffset(width, blocks[i]->width()), y)});
    // y advances for every child, block or not, so gaps and spaces leave their room.
    y += extents[i];
  }
  return std::make_shared<CompositeBlock>(width, y, std::move(placed));
}

std::vector<qreal> FlexNode::rowWidths(qreal width, int& totalFlex) const {
  std::vector<qreal> extents(m_children.size(), 0);
  std::vector<std::size_t> sized;  // children of their own width
  qreal gaps = 0;
  qreal natural = 0;
  totalFlex = 0;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    const Child& child = m_children[i];
    if (auto gap = child.node->fixedGap()) {
      extents[i] = *gap;
      gaps += *gap;
    } else if (const int flex = flexOf(child); flex > 0) {
      totalFlex += flex;
    } else {
      extents[i] = child.node->naturalWidth();
      natural += extents[i];
      sized.push_back(i);
    }
  }
  if (gaps + natural <= width) return extents;
  // Too wide: children narrower than an even share keep their width, the others
  // share what is left evenly and wrap inside it. No child is ever cut off.
  std::sort(sized.begin(), sized.end(), [&extents](std::size_t a, std::size_t b) { return extents[a] < extents[b]; });
  qreal room = std::max<qreal>(0, width - gaps);
  // Example: room 100 with natural widths 20, 60 and 80. The share 33.3 leaves 20 as it is, room
  // 80; share 40 cuts 60 to 40, room 40; share 40 cuts 80 to 40.
  for (std::size_t k = 0; k < sized.size(); ++k) {
    const qreal share = room / static_cast<qreal>(sized.size() - k);
    qreal& extent = extents[sized[k]];
    extent = std::min(extent, share);
    room -= extent;
  }
  return extents;
}

std::shared_ptr<const Block> FlexNode::layoutRow(qreal width) const {
  std::vector<std::shared_ptr<const Block>> blocks(m_children.size());
  int totalFlex = 0;
  std::vector<qreal> extents = rowWidths(width, totalFlex);
  qreal used = 0;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    const Child& child = m_children[i];
    // Gaps count toward used but get no block, since they paint nothing.
    if (!child.node->fixedGap() && flexOf(child) > 0) continue;
    if (!child.node->fixedGap()) blocks[i] = child.node->layout(extents[i], std::nullopt);
    used += extents[i];
  }
  const qreal free = std::max<qreal>(0, width - used);
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    const Child& child = m_children[i];
    const int flex = child.node->fixedGap() ? 0 : flexOf(child);
    if (flex <= 0) continue;
    extents[i] = free * flex / totalFlex;
    // totalFlex is positive here, since this child's flex was counted; a bare flexible space gets
    // a width but no block.
    if (child.flex > 0 || child.node->spaceFlex() <= 0) blocks[i] = child.node->layout(extents[i], std::nullopt);
  }

  // The main-axis alignment places what flexible children left over.
  const qreal leftover = totalFlex > 0 ? 0 : free;
  qreal x = 0;
  qreal between = 0;
  switch (m_main) {
    case MainAxisAlignment::Center: x = leftover / 2; break;
    case MainAxisAlignment::End: x = leftover; break;
    case MainAxisAlignment::SpaceBetween:
      if (m_children.size() > 1) between = leftover / static_cast<qreal>(m_children.size() - 1);
      break;
    case MainAxisAlignment::Start: break;
  }
  qreal rowHeight = 0;
  for (const auto& block : blocks) {
    // Only blocks count, so gaps and flexible spaces never set the row's height.
    if (block) rowHeight = std::max(rowHeight, block->height());
  }
  std::vector<CompositeBlock::Child> placed;
  for (std::size_t i = 0; i < m_children.size(); ++i) {
    if (blocks[i]) placed.push_back({blocks[i], QPointF(x, crossOffset(rowHeight, blocks[i]->height()))});
    x += extents[i] + between;
  }
  return std::make_shared<CompositeBlock>(width, rowHeight, std::move(placed));
}

void FlexNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  if (m_axis == Axis::Horizontal) {
    Node::flow(width, out);
    return;
  }
  for (const Child& child : m_children) {
    // These flow at the column's full width with no shift.
    if (child.node->fixedGap() || (child.node->spaceFlex() > 0 && child.flex <= 0)) {
      child.node->flow(width, out);  // a gap, or a flexible space that takes nothing in a flow
      continue;
    }
    const qreal childWidth = childWidthInColumn(child, width);
    const qreal offset = crossOffset(width, childWidth);
    const std::size_t first = out.size();
    child.node->flow(childWidth, out);
    // Only the pieces from first onward belong to this child, and they take its cross-axis offset.
    shiftPieces(out, first, offset);
  }
}

}  // namespace pdf::layout
