/*
 * Implements the line-based XML builder and the text helpers that the part generators use.
 * XmlWriter keeps the text written so far and a stack of open element names. start pushes a name
 * and end pops it to write the matching closing tag. Every write goes through line(), which
 * indents by two spaces per open element. Attribute values pass through escapeXml; element and
 * attribute names are written as given.
 */
#include "quillforge/xml_parts/xml_writer.h"

#include "platform/archive/xml_characters.h"

namespace quillforge {

namespace {

QString openingTag(const QString& name, XmlAttributes attributes, bool selfClosing) {
  QString tag = QLatin1Char('<') + name;
  for (const auto& [attribute, value] : attributes) {
    tag += QLatin1Char(' ') + attribute + QLatin1String("=\"") + escapeXml(value) +
           QLatin1Char('"');
  }
  tag += selfClosing ? QLatin1String("/>") : QLatin1String(">");
  return tag;
}

}  // namespace

QString xmlSafe(const QString& text) { return archive::xmlCharacters(text, archive::XmlControls::whiteSpaceOnly); }

QString escapeXml(QStringView text) {
  QString result;
  result.reserve(text.size());
  // Works one UTF-16 code unit at a time; the halves of a surrogate pair match no case and are
  // copied unchanged.
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&':
        result += QLatin1String("&amp;");
        break;
      case '<':
        result += QLatin1String("&lt;");
        break;
      case '>':
        result += QLatin1String("&gt;");
        break;
      case '"':
        result += QLatin1String("&quot;");
        break;
      case '\'':
        result += QLatin1String("&apos;");
        break;
      default:
        result += c;
    }
  }
  return result;
}

QString emptyElement(const QString& name, XmlAttributes attributes) {
  return openingTag(name, attributes, true);
}

XmlWriter::XmlWriter()
    : m_text(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")) {}

void XmlWriter::start(const QString& name, XmlAttributes attributes) {
  line(openingTag(name, attributes, false));
  m_open.append(name);
}

void XmlWriter::end() {
  // Popping before writing puts the closing tag at the parent's depth, level with its opening tag.
  const QString name = m_open.takeLast();
  line(QLatin1String("</") + name + QLatin1Char('>'));
}

void XmlWriter::empty(const QString& name, XmlAttributes attributes) {
  line(openingTag(name, attributes, true));
}

void XmlWriter::line(const QString& markup) {
  indent();
  m_text += markup;
  m_text += QLatin1Char('\n');
}

void XmlWriter::indent() {
  // Depth is the number of open elements: inside w:document and w:body a line gets four spaces.
  m_text += QString(m_open.size() * 2, QLatin1Char(' '));
}

}  // namespace quillforge
