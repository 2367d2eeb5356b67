#pragma once

#include <vector>

#include "platform/pdf/document.h"
#include "platform/pdf/layout/laid_page.h"

namespace pdf::layout {

// Places a document's sections on pages. Headers and footers name the page count,
// so pagination runs again until the count it assumed is the count it found.
class Paginator {
 public:
  explicit Paginator(const Document& document);
  std::vector<LaidPage> run();

 private:
  struct Prepared {
    const Document::Section* section;
    std::vector<FlowPiece> pieces;  // a flowing body's pieces, laid out once
  };

  std::vector<LaidPage> paginate(int pageCount) const;
  void placeSingle(const Page& page, int pageCount, std::vector<LaidPage>& pages) const;
  void placeFlow(const MultiPage& section, const std::vector<FlowPiece>& pieces, int pageCount,
                 std::vector<LaidPage>& pages) const;
  // Starts a page with its header and footer; returns the page.
  LaidPage startPage(const PageFormat& format, const PageBuilder& header, const PageBuilder& footer,
                     const PageContext& context) const;

  std::vector<Prepared> m_prepared;
};

}  // namespace pdf::layout
