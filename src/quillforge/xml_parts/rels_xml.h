#pragma once

#include <QString>

namespace quillforge {

class RelsXml {
 public:
  // "_rels/.rels": the package's one relationship, to the main document part.
  static QString generateMainRels();
  // "word/_rels/document.xml.rels": the styles, then the numbering when the document
  // has lists.
  static QString generateDocumentRels(bool hasLists);
};

}  // namespace quillforge
