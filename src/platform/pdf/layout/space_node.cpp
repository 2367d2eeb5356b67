/*
 * Builds empty room: fixed gaps clamped at 0, and flexible spaces whose share is at least 1.
 */
#include "platform/pdf/layout/space_node.h"

#include <algorithm>

namespace pdf::layout {

std::shared_ptr<SpaceNode> SpaceNode::fixed(qreal extent) {
  return std::shared_ptr<SpaceNode>(new SpaceNode(std::max<qreal>(0, extent), 0));
}

std::shared_ptr<SpaceNode> SpaceNode::flexible(int flex) {
  return std::shared_ptr<SpaceNode>(new SpaceNode(0, std::max(1, flex)));
}

std::optional<qreal> SpaceNode::fixedGap() const {
  if (m_flex > 0) return std::nullopt;
  return m_extent;
}

// A flexible space fills the height it is given, or 0 with none; a fixed gap keeps its extent
// whatever height is asked.
std::shared_ptr<const Block> SpaceNode::layout(qreal width, std::optional<qreal> height) const {
  // Alone (not in a row or column) a gap is vertical, like a page body's.
  const qreal h = m_flex > 0 ? height.value_or(0) : m_extent;
  return std::make_shared<EmptyBlock>(width, h);
}

void SpaceNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  if (m_flex > 0) return;
  FlowPiece piece(std::make_shared<EmptyBlock>(width, m_extent));
  // Flagged so that pagination can skip it instead of carrying it to the next page.
  piece.gap = true;
  out.push_back(std::move(piece));
}

}  // namespace pdf::layout
