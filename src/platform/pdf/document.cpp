/*
 * Collects a title and an ordered list of page sections; layout() hands the whole document to the
 * paginator and pairs the laid pages with the title.
 */
#include "platform/pdf/document.h"

#include "platform/pdf/layout/paginator.h"

namespace pdf {

Document& Document::setTitle(const QString& title) {
  m_title = title;
  return *this;
}

Document& Document::addPage(Page page) {
  m_sections.emplace_back(std::move(page));
  return *this;
}

Document& Document::addMultiPage(MultiPage pages) {
  m_sections.emplace_back(std::move(pages));
  return *this;
}

LaidOutDocument Document::layout() const { return LaidOutDocument(m_title, layout::Paginator(*this).run()); }

}  // namespace pdf
