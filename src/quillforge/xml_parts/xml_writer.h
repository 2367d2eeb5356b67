#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <utility>

namespace quillforge {

// Attribute names and values, in the order they are written. Values are escaped.
using XmlAttributes = std::initializer_list<std::pair<QString, QString>>;

// The text with the characters that XML 1.0 cannot hold removed: C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates.
// User text reaches the runs through this, so no input can make a part unreadable.
QString xmlSafe(const QString& text);

// "&", "<", ">", the double quote and the apostrophe as entity references.
QString escapeXml(QStringView text);

// "<name a="v"/>": every element without content is written this way, with no blank
// before the slash.
QString emptyElement(const QString& name, XmlAttributes attributes = {});

// Builds a part line by line: the XML declaration first, then one element per line,
// two blanks of indentation per level below the root, every line ending with a line
// feed.
class XmlWriter {
 public:
  XmlWriter();

  // The opening tag on a line of its own; the element stays open until end().
  void start(const QString& name, XmlAttributes attributes = {});
  // The closing tag of the innermost open element.
  void end();
  // An element without content.
  void empty(const QString& name, XmlAttributes attributes = {});
  // A line of markup built by the caller, at the current depth.
  void line(const QString& markup);

  QString text() const { return m_text; }

 private:
  void indent();

  QString m_text;
  QStringList m_open;
};

}  // namespace quillforge
