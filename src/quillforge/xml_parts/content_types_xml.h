#pragma once

#include <QString>

namespace quillforge {

// "[Content_Types].xml": the two defaults and the overrides of the word parts; the
// numbering part has its override only when the document has lists.
class ContentTypesXml {
 public:
  static QString generate(bool hasLists);
};

}  // namespace quillforge
