/*
 * Measures a page in points from its size, orientation and margins. contentRect() builds on
 * size(), and pageLayout() gives Qt the page with zero margins, leaving the margins to this
 * layer's content rectangle.
 */
#include "platform/pdf/page_format.h"

#include <algorithm>

namespace pdf {

PageFormat::PageFormat(QPageSize size, QPageLayout::Orientation orientation, EdgeInsets margins)
    : m_size(std::move(size)), m_orientation(orientation), m_margins(margins) {}

QSizeF PageFormat::size() const {
  // From millimetres: the point sizes Qt reports for ISO pages are rounded.
  const QSizeF mm = m_size.size(QPageSize::Millimeter);
  // At 72 points per 25.4 mm, A4's 210 mm width becomes 595.28 points.
  const QSizeF points(mm.width() * 72 / 25.4, mm.height() * 72 / 25.4);
  const bool landscape = m_orientation == QPageLayout::Landscape;
  const qreal shorter = std::min(points.width(), points.height());
  const qreal longer = std::max(points.width(), points.height());
  return landscape ? QSizeF(longer, shorter) : QSizeF(shorter, longer);
}

QRectF PageFormat::contentRect() const {
  const QSizeF page = size();
  // Margins wider than the page give an empty room rather than a negative size.
  return QRectF(m_margins.left, m_margins.top, std::max<qreal>(0, page.width() - m_margins.horizontal()),
                std::max<qreal>(0, page.height() - m_margins.vertical()));
}

QPageLayout PageFormat::pageLayout() const {
  return QPageLayout(m_size, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

}  // namespace pdf
