#pragma once

#include <QString>

namespace quillforge {

// "word/styles.xml": the document defaults (font and size of the generator) and the
// fifteen paragraph styles that paragraphs name.
class StylesXml {
 public:
  static QString generate(const QString& fontFamily = QStringLiteral("Arial"), int fontSize = 22);
};

}  // namespace quillforge
