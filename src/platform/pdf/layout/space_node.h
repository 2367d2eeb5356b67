#pragma once

#include "platform/pdf/layout/node.h"

namespace pdf::layout {

// Empty room: a fixed gap, or a flexible space that takes a share of the free room.
class SpaceNode : public Node {
 public:
  static std::shared_ptr<SpaceNode> fixed(qreal extent);
  static std::shared_ptr<SpaceNode> flexible(int flex);

  qreal naturalWidth() const override { return 0; }
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;
  // In a flowing body a gap may be dropped at a page break; a flexible space takes nothing.
  void flow(qreal width, std::vector<FlowPiece>& out) const override;
  std::optional<qreal> fixedGap() const override;
  int spaceFlex() const override { return m_flex; }

 private:
  SpaceNode(qreal extent, int flex) : m_extent(extent), m_flex(flex) {}
  qreal m_extent;
  int m_flex;
};

}  // namespace pdf::layout
