/*
 * Flows a heading above its body; when both give pieces, the heading is kept with the body's first
 * piece and becomes the body's outermost repeat.
 */
#include "platform/pdf/layout/headed_node.h"

#include "platform/pdf/layout/flow_tools.h"

namespace pdf::layout {

HeadedNode::HeadedNode(NodePtr heading, NodePtr body)
    : m_heading(heading),
      m_body(body),
      m_column(FlexNode::Axis::Vertical, {{heading, 0}, {body, 0}}, MainAxisAlignment::Start,
               CrossAxisAlignment::Stretch) {}

void HeadedNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  auto heading = std::make_shared<std::vector<FlowPiece>>();
  m_heading->flow(width, *heading);
  const std::size_t first = out.size();
  m_body->flow(width, out);
  // With no heading pieces or no body pieces, the heading goes in plainly and nothing repeats.
  if (heading->empty() || out.size() == first) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), heading->begin(), heading->end());
    return;
  }
  for (FlowPiece& piece : *heading) piece.keepWithNext = true;
  // This runs before the heading is inserted, so only body pieces carry the repeat.
  addOuterRepeat(out, first, Repeat{nextScopeId(), heading});
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), heading->begin(), heading->end());
}

}  // namespace pdf::layout
