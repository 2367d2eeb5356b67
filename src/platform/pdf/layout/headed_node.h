#pragma once

#include "platform/pdf/layout/flex_node.h"
#include "platform/pdf/layout/node.h"

namespace pdf::layout {

// A heading over a body. In a flowing page body the heading stays on the page of the
// body's first piece and is repeated at the top of every page the body goes on to.
class HeadedNode : public Node {
 public:
  HeadedNode(NodePtr heading, NodePtr body);

  qreal naturalWidth() const override { return m_column.naturalWidth(); }
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override {
    return m_column.layout(width, height);
  }
  void flow(qreal width, std::vector<FlowPiece>& out) const override;

 private:
  NodePtr m_heading;
  NodePtr m_body;
  FlexNode m_column;
};

}  // namespace pdf::layout
