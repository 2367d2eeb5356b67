#pragma once

#include "platform/pdf/layout/node.h"
#include "platform/pdf/pdf_style.h"

namespace pdf::layout {

// A child (or nothing) inside margin, border and padding, on an optional fill.
class BoxNode : public Node {
 public:
  BoxNode(NodePtr child, const BoxStyle& style);

  qreal naturalWidth() const override;
  // Fills the height it is asked to fill; otherwise as tall as its content.
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;

 private:
  qreal insetWidth() const;
  qreal insetHeight() const;

  NodePtr m_child;
  BoxStyle m_style;
};

}  // namespace pdf::layout
