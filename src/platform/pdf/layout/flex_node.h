#pragma once

#include <vector>

#include "platform/pdf/layout/node.h"
#include "platform/pdf/pdf_style.h"

namespace pdf::layout {

// A row or a column of children.
class FlexNode : public Node {
 public:
  enum class Axis { Horizontal, Vertical };
  struct Child {
    NodePtr node;
    int flex = 0;  // above 0: takes that share of the free room
  };

  FlexNode(Axis axis, std::vector<Child> children, MainAxisAlignment main, CrossAxisAlignment cross);

  qreal naturalWidth() const override;
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;
  // A column hands its children to the flow one by one; a row stays whole.
  void flow(qreal width, std::vector<FlowPiece>& out) const override;

 private:
  std::shared_ptr<const Block> layoutColumn(qreal width, std::optional<qreal> height) const;
  std::shared_ptr<const Block> layoutRow(qreal width) const;
  // The widths of a row's children that are not flexible (0 for flexible ones);
  // `totalFlex` receives the flexible children's parts.
  std::vector<qreal> rowWidths(qreal width, int& totalFlex) const;
  int flexOf(const Child& child) const;
  qreal childWidthInColumn(const Child& child, qreal width) const;
  qreal crossOffset(qreal room, qreal extent) const;

  Axis m_axis;
  std::vector<Child> m_children;
  MainAxisAlignment m_main;
  CrossAxisAlignment m_cross;
};

}  // namespace pdf::layout
