#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "platform/pdf/layout/node.h"
#include "platform/pdf/pdf_style.h"

namespace pdf {

// One piece of a document's content: a text, a row, a box... Elements are cheap
// immutable values; the same element may be used in several places.
class Element {
 public:
  Element() = default;  // nothing, taking no room
  explicit Element(layout::NodePtr node) : m_node(std::move(node)) {}

  // In a row or a column: takes a share (`flex` parts) of the room the others leave.
  Element expanded(int flex = 1) const;

  bool isNull() const { return !m_node; }
  int flex() const { return m_flex; }
  // The width taken when nothing forces another: a text's widest line unbroken.
  qreal naturalWidth() const { return m_node ? m_node->naturalWidth() : 0; }
  // The height taken at `width` when there is no height to fill (flexible spaces
  // take nothing).
  qreal heightAt(qreal width) const { return m_node ? m_node->layout(width, std::nullopt)->height() : 0; }
  const layout::NodePtr& node() const { return m_node; }

 private:
  layout::NodePtr m_node;
  int m_flex = 0;
};

// Text in the layer's font, wrapped at word boundaries inside its width ("\n" breaks
// a line). In a column it takes the column's width and aligns its lines inside it.
Element text(const QString& text, const TextStyle& style = {});

// Children top to bottom. In a flowing page body a column's children may go to
// different pages.
Element column(QList<Element> children, CrossAxisAlignment cross = CrossAxisAlignment::Stretch);

// Children left to right, as wide as the room given. Children keep their natural
// width; expanded children and flexible spaces share what is left.
Element row(QList<Element> children, MainAxisAlignment main = MainAxisAlignment::Start,
            CrossAxisAlignment cross = CrossAxisAlignment::Center);

// Two elements at the two ends of a row, vertically centred, never closer than a
// small gap (too wide together, they share the row and wrap).
Element spread(Element left, Element right);

// A fixed gap: a height in a column or a page body, a width in a row.
Element space(qreal extent);

// Takes the free room of its row, or of a column whose height is set (a single
// page's body); in a flowing body it takes nothing.
Element flexSpace(int flex = 1);

// A horizontal rule across the width given.
Element divider(const DividerStyle& style = {});

// A box around `child` (which may be null): fill, border, rounded corners, padding
// inside and margin outside.
Element box(Element child, const BoxStyle& style);

// Room around `child`.
Element padded(Element child, EdgeInsets insets);

// `heading` over `body`. In a flowing page body the heading never stays alone at a
// page's foot: it goes with the start of the body, and every page the body continues
// on starts with it again.
Element headed(Element heading, Element body);

}  // namespace pdf
