/*
 * Holds the laid pages behind a shared pointer to const, so copies share them, and paints them
 * into a PDF or onto a paged device. paintPage paints one page in points. toPdf scales it by the
 * writer's resolution, and print fits it to the device's page. An out-of-range index gives the
 * blank page's format or paints nothing.
 */
#include "platform/pdf/laid_out_document.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>

#include "platform/pdf/layout/laid_page.h"
#include "platform/pdf/pdf_exception.h"

namespace pdf {

namespace {

// An empty document still writes one blank page: a PDF file has at least one.
const layout::LaidPage& blankPage() {
  static const layout::LaidPage page{};
  return page;
}

}  // namespace

LaidOutDocument::LaidOutDocument(QString title, std::vector<layout::LaidPage> pages)
    : m_title(std::move(title)), m_pages(std::make_shared<const std::vector<layout::LaidPage>>(std::move(pages))) {}

int LaidOutDocument::pageCount() const { return m_pages ? static_cast<int>(m_pages->size()) : 0; }

const PageFormat& LaidOutDocument::pageFormat(int index) const {
  // A document with no pages, including a default-constructed one, falls back to the blank page's
  // default format.
  if (index < 0 || index >= pageCount()) return blankPage().format;
  return (*m_pages)[static_cast<std::size_t>(index)].format;
}

void LaidOutDocument::paintPage(QPainter& painter, int index) const {
  if (index < 0 || index >= pageCount()) return;
  const layout::LaidPage& page = (*m_pages)[static_cast<std::size_t>(index)];
  const QRectF content = page.format.contentRect();
  if (page.header) page.header->paint(painter, content.topLeft(), {});
  // The band spans the page's full width but only the body's height, so clipped blocks may reach
  // into the side margins but never over the header or footer.
  const QRectF bodyBand(0, page.body.top(), page.format.size().width(), page.body.height());
  for (const layout::LaidPage::Placed& placed : page.blocks) {
    if (placed.clipped) {
      painter.save();
      painter.setClipRect(bodyBand, Qt::IntersectClip);
      placed.block->paint(painter, placed.position, placed.context);
      painter.restore();
    } else {
      placed.block->paint(painter, placed.position, placed.context);
    }
  }
  // The footer's bottom meets the content area's bottom, so a taller footer reaches further up.
  if (page.footer) page.footer->paint(painter, QPointF(content.left(), content.bottom() - page.footer->height()), {});
}

QByteArray LaidOutDocument::toPdf() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Velmaron"));
    writer.setPageLayout(pageFormat(0).pageLayout());
    QPainter painter;
    if (!painter.begin(&writer)) throw PdfException(QStringLiteral("the PDF writer cannot be painted on"));
    // Pages are laid out in points; at a writer resolution of 1200 dpi, the scale is 1200/72 ≈
    // 16.7.
    const qreal scale = writer.resolution() / 72.0;
    // At least one page is written, so an empty document still yields a valid file with the blank
    // page.
    const int pages = std::max(1, pageCount());
    for (int i = 0; i < pages; ++i) {
      if (i > 0) {
        writer.setPageLayout(pageFormat(i).pageLayout());
        if (!writer.newPage()) throw PdfException(QStringLiteral("a new page cannot be started"));
      }
      painter.save();
      painter.scale(scale, scale);
      paintPage(painter, i);
      painter.restore();
    }
    if (!painter.end()) throw PdfException(QStringLiteral("the PDF cannot be completed"));
  }
  return bytes;
}

void LaidOutDocument::print(QPagedPaintDevice& device, int firstPage, int lastPage) const {
  const int first = std::max(1, firstPage);
  // Example: firstPage 0 and lastPage 10 on a 3-page document print pages 1 to 3.
  const int last = lastPage < 0 ? pageCount() : std::min(lastPage, pageCount());
  std::vector<int> pages;
  for (int page = first; page <= last; ++page) pages.push_back(page);
  print(device, pages);
}

void LaidOutDocument::print(QPagedPaintDevice& device, const std::vector<int>& pages) const {
  QPainter painter;
  if (!painter.begin(&device)) throw PdfException(QStringLiteral("the printer cannot be painted on"));
  const qreal dotsX = device.logicalDpiX() / 72.0;
  const qreal dotsY = device.logicalDpiY() / 72.0;
  bool firstPainted = true;
  for (const int page : pages) {
    // Skipped numbers never call newPage, so no blank sheet appears; newPage runs only between
    // painted pages.
    if (page < 1 || page > pageCount()) continue;
    const int i = page - 1;
    if (!firstPainted && !device.newPage()) throw PdfException(QStringLiteral("a new page cannot be started"));
    firstPainted = false;
    const QSizeF size = pageFormat(i).size();
    // Example: a 595-point-wide page at 600 dpi needs 595×600/72 ≈ 4958 pixels. On a device 4800
    // pixels wide, fit ≈ 0.968 by width, unless the height ratio is smaller.
    const qreal fit = std::min(device.width() / (size.width() * dotsX), device.height() / (size.height() * dotsY));
    const qreal sx = fit * dotsX;
    const qreal sy = fit * dotsY;
    painter.save();
    painter.translate((device.width() - size.width() * sx) / 2, (device.height() - size.height() * sy) / 2);
    painter.scale(sx, sy);
    paintPage(painter, i);
    painter.restore();
  }
  if (!painter.end()) throw PdfException(QStringLiteral("the print job cannot be completed"));
}

}  // namespace pdf
