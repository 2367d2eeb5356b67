#pragma once

#include <QString>

namespace quillforge {

class XmlWriter;

// "word/numbering.xml": the five list numberings (bullet, decimal, dash, lower letter,
// upper Roman), each of nine levels, and the numbering instances 1 to 5 that the list
// styles name.
class NumberingXml {
 public:
  static QString generate();

 private:
  static void writeAbstractNum(XmlWriter& out, int id, const QString& bullet,
                               const QString& font);
  static void writeAbstractNumDecimal(XmlWriter& out, int id, const QString& format,
                                      const QString& suffix);
};

}  // namespace quillforge
