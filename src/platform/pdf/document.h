#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <variant>
#include <vector>

#include "platform/pdf/element.h"
#include "platform/pdf/laid_out_document.h"
#include "platform/pdf/page_format.h"

namespace pdf {

// What a header or a footer is built from: the page's number (from 1) and the
// number of pages of the whole document.
struct PageContext {
  int pageNumber = 1;
  int pageCount = 1;
};

using PageBuilder = std::function<Element(const PageContext&)>;

// One page: the content fills the room between the header and the footer (a
// flexible space takes what is left); content taller than that is cut.
struct Page {
  PageFormat format{};
  Element content{};
  PageBuilder header{};
  PageBuilder footer{};
};

// A body that flows over as many pages as it needs, each page with its own header
// and footer.
struct MultiPage {
  PageFormat format{};
  QList<Element> body{};
  PageBuilder header{};
  PageBuilder footer{};
};

// A PDF document built from pages. Laying it out measures everything once and
// places it on pages; the result paints the same on a PDF writer or a printer.
class Document {
 public:
  Document& setTitle(const QString& title);
  Document& addPage(Page page);
  Document& addMultiPage(MultiPage pages);

  LaidOutDocument layout() const;
  // The PDF file's bytes. Throws PdfException when Qt cannot write it.
  QByteArray toPdf() const { return layout().toPdf(); }

  using Section = std::variant<Page, MultiPage>;
  const std::vector<Section>& sections() const { return m_sections; }

 private:
  QString m_title;
  std::vector<Section> m_sections;
};

}  // namespace pdf
