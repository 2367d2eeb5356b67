#pragma once

#include "platform/pdf/layout/node.h"
#include "platform/pdf/pdf_style.h"

namespace pdf::layout {

// A horizontal rule across its width, in the middle of its height.
class DividerNode : public Node {
 public:
  explicit DividerNode(const DividerStyle& style) : m_style(style) {}

  qreal naturalWidth() const override { return 0; }
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;

 private:
  DividerStyle m_style;
};

}  // namespace pdf::layout
