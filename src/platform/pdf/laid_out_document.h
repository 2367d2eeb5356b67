#pragma once

#include <QByteArray>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <memory>
#include <vector>

#include "platform/pdf/page_format.h"

namespace pdf {

namespace layout {
struct LaidPage;
}

// A document placed on its pages, ready to paint. Cheap to copy.
class LaidOutDocument {
 public:
  LaidOutDocument() = default;
  LaidOutDocument(QString title, std::vector<layout::LaidPage> pages);

  int pageCount() const;
  const PageFormat& pageFormat(int index) const;
  const QString& title() const { return m_title; }

  // Paints one page with the painter's units taken as points, from the page's
  // top-left corner.
  void paintPage(QPainter& painter, int index) const;

  // The PDF file's bytes, every page at its own format, the default font embedded.
  // Throws PdfException when Qt cannot write it.
  QByteArray toPdf() const;

  // Paints the pages `firstPage` to `lastPage` (from 1; -1: to the end) on a paged
  // device (a printer), each scaled to fit the device's page and centred on it,
  // whatever page format the device has. Throws PdfException when the device cannot
  // be painted on.
  void print(QPagedPaintDevice& device, int firstPage = 1, int lastPage = -1) const;
  // The same with the pages listed (from 1, in their order); those outside the
  // document are left out.
  void print(QPagedPaintDevice& device, const std::vector<int>& pages) const;

 private:
  QString m_title;
  std::shared_ptr<const std::vector<layout::LaidPage>> m_pages;
};

}  // namespace pdf
