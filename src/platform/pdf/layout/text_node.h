#pragma once

#include <QString>

#include "platform/pdf/layout/node.h"
#include "platform/pdf/pdf_style.h"

namespace pdf::layout {

class TextNode : public Node {
 public:
  TextNode(const QString& text, const TextStyle& style);

  qreal naturalWidth() const override;
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;
  // One piece per line, so that a long paragraph may continue on the next page.
  void flow(qreal width, std::vector<FlowPiece>& out) const override;

 private:
  QString m_text;
  TextStyle m_style;
  mutable std::optional<qreal> m_naturalWidth;
};

}  // namespace pdf::layout
