/*
 * Builds Element values by wrapping layout nodes: each free function makes one kind of node.
 * column and row turn their element lists into flex children, dropping null elements and carrying
 * each element's flex along.
 */
#include "platform/pdf/element.h"

#include "platform/pdf/layout/box_node.h"
#include "platform/pdf/layout/divider_node.h"
#include "platform/pdf/layout/flex_node.h"
#include "platform/pdf/layout/headed_node.h"
#include "platform/pdf/layout/space_node.h"
#include "platform/pdf/layout/text_node.h"

namespace pdf {

namespace {

// The smallest space spread keeps between its two sides.
constexpr qreal kSpreadGap = 8;

std::vector<layout::FlexNode::Child> childrenOf(const QList<Element>& elements) {
  std::vector<layout::FlexNode::Child> children;
  children.reserve(static_cast<std::size_t>(elements.size()));
  for (const Element& element : elements) {
    if (!element.isNull()) children.push_back({element.node(), element.flex()});
  }
  return children;
}

}  // namespace

Element Element::expanded(int flex) const {
  Element copy = *this;
  // A flex below 1 becomes 1, so expanded(0) still expands; zero stays reserved for elements that
  // are not expanded.
  copy.m_flex = std::max(1, flex);
  return copy;
}

Element text(const QString& text, const TextStyle& style) {
  return Element(std::make_shared<layout::TextNode>(text, style));
}

Element column(QList<Element> children, CrossAxisAlignment cross) {
  return Element(std::make_shared<layout::FlexNode>(layout::FlexNode::Axis::Vertical, childrenOf(children),
                                                    MainAxisAlignment::Start, cross));
}

Element row(QList<Element> children, MainAxisAlignment main, CrossAxisAlignment cross) {
  return Element(
      std::make_shared<layout::FlexNode>(layout::FlexNode::Axis::Horizontal, childrenOf(children), main, cross));
}

Element spread(Element left, Element right) {
  // The gap only shows when the two are too wide to leave room between them.
  return row({std::move(left), space(kSpreadGap), std::move(right)}, MainAxisAlignment::SpaceBetween,
             CrossAxisAlignment::Center);
}

Element space(qreal extent) { return Element(layout::SpaceNode::fixed(extent)); }

Element flexSpace(int flex) { return Element(layout::SpaceNode::flexible(flex)); }

Element divider(const DividerStyle& style) { return Element(std::make_shared<layout::DividerNode>(style)); }

Element box(Element child, const BoxStyle& style) {
  // A null child gives a null node, which BoxNode lays out as an empty box.
  return Element(std::make_shared<layout::BoxNode>(child.node(), style));
}

Element padded(Element child, EdgeInsets insets) { return box(std::move(child), BoxStyle{.padding = insets}); }

Element headed(Element heading, Element body) {
  // A null side is returned rather than wrapped, so headed() with one part behaves as that part
  // alone.
  if (heading.isNull()) return body;
  if (body.isNull()) return heading;
  return Element(std::make_shared<layout::HeadedNode>(heading.node(), body.node()));
}

}  // namespace pdf
