#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>

#include "platform/pdf/pdf_style.h"

namespace pdf {

// A page's size, orientation and margins. The default is A4 portrait with 28-point
// margins.
class PageFormat {
 public:
  PageFormat() = default;
  PageFormat(QPageSize size, QPageLayout::Orientation orientation, EdgeInsets margins);

  static PageFormat a4Portrait(EdgeInsets margins) {
    return {QPageSize(QPageSize::A4), QPageLayout::Portrait, margins};
  }
  static PageFormat a4Landscape(EdgeInsets margins) {
    return {QPageSize(QPageSize::A4), QPageLayout::Landscape, margins};
  }

  const QPageSize& pageSize() const { return m_size; }
  QPageLayout::Orientation orientation() const { return m_orientation; }
  const EdgeInsets& margins() const { return m_margins; }

  // In points, the orientation applied: A4 portrait is 595.28 by 841.89.
  QSizeF size() const;
  // The room between the margins.
  QRectF contentRect() const;
  // The layout of a PDF page of this format; the margins are the layer's own.
  QPageLayout pageLayout() const;

 private:
  QPageSize m_size{QPageSize::A4};
  QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
  EdgeInsets m_margins = EdgeInsets::all(28);
};

}  // namespace pdf
