/*
 * Builds the numbering part: five abstract numbering definitions of nine levels each, then five
 * w:num instances that map numbering ids 1 to 5 onto abstract ids 0 to 4. Bullet and counting
 * definitions share writeLevelStart for everything up to the indentation. The bullet writer then
 * adds a run font before closing the level, which is why writeLevelStart leaves w:lvl open for its
 * caller to end. The numIds here are the ones the list styles in the styles part reference.
 */
#include "quillforge/xml_parts/numbering_xml.h"

#include "quillforge/xml_parts/namespaces.h"
#include "quillforge/xml_parts/xml_writer.h"

namespace quillforge {

namespace {

// Levels are numbered 0 to 8 in w:ilvl.
constexpr int kLevels = 9;
constexpr int kNumberings = 5;

QString number(int value) { return QString::number(value); }

// Everything of a level up to its paragraph indentation; the bullets add their font.
void writeLevelStart(XmlWriter& out, int level, const QString& format, const QString& text) {
  out.start(QStringLiteral("w:lvl"), {{QStringLiteral("w:ilvl"), number(level)}});
  out.empty(QStringLiteral("w:start"), {{QStringLiteral("w:val"), QStringLiteral("1")}});
  out.empty(QStringLiteral("w:numFmt"), {{QStringLiteral("w:val"), format}});
  out.empty(QStringLiteral("w:lvlText"), {{QStringLiteral("w:val"), text}});
  out.empty(QStringLiteral("w:lvlJc"), {{QStringLiteral("w:val"), QStringLiteral("left")}});
  out.start(QStringLiteral("w:pPr"));
  // The indent grows by 360 twips per level from 720, so level 0 sits at 720 and level 3 at 1800.
  // The 360 hanging indent leaves room for the marker.
  out.empty(QStringLiteral("w:ind"), {{QStringLiteral("w:left"), number(720 + 360 * level)},
                                      {QStringLiteral("w:hanging"), QStringLiteral("360")}});
  // Closes only w:pPr; the caller writes any run properties and then closes w:lvl.
  out.end();
}

}  // namespace

void NumberingXml::writeAbstractNum(XmlWriter& out, int id, const QString& bullet,
                                    const QString& font) {
  out.start(QStringLiteral("w:abstractNum"), {{QStringLiteral("w:abstractNumId"), number(id)}});
  for (int level = 0; level < kLevels; ++level) {
    writeLevelStart(out, level, QStringLiteral("bullet"), bullet);
    out.start(QStringLiteral("w:rPr"));
    out.empty(QStringLiteral("w:rFonts"), {{QStringLiteral("w:ascii"), font},
                                           {QStringLiteral("w:hAnsi"), font},
                                           {QStringLiteral("w:hint"), QStringLiteral("default")}});
    out.end();
    out.end();  // w:lvl
  }
  out.end();
}

void NumberingXml::writeAbstractNumDecimal(XmlWriter& out, int id, const QString& format,
                                           const QString& suffix) {
  out.start(QStringLiteral("w:abstractNum"), {{QStringLiteral("w:abstractNumId"), number(id)}});
  for (int level = 0; level < kLevels; ++level) {
    // The level text names the level's own counter. Level 0 with suffix "." gives "%1.", and level
    // 2 with ")" gives "%3)".
    writeLevelStart(out, level, format, QLatin1Char('%') + number(level + 1) + suffix);
    out.end();  // w:lvl
  }
  out.end();
}

QString NumberingXml::generate() {
  XmlWriter out;
  out.start(QStringLiteral("w:numbering"), {{QStringLiteral("xmlns:w"), ns::kWordprocessingMain}});
  writeAbstractNum(out, 0, QStringLiteral("\u2022"), QStringLiteral("Symbol"));
  writeAbstractNumDecimal(out, 1, QStringLiteral("decimal"), QStringLiteral("."));
  writeAbstractNum(out, 2, QStringLiteral("-"), QStringLiteral("Courier New"));
  writeAbstractNumDecimal(out, 3, QStringLiteral("lowerLetter"), QStringLiteral(")"));
  writeAbstractNumDecimal(out, 4, QStringLiteral("upperRoman"), QStringLiteral("."));
  // numId n points at abstract definition n - 1: 1 bullet, 2 decimal, 3 dash, 4 lower letter, 5
  // upper Roman. All abstract definitions are written before any w:num, the order the schema
  // requires.
  for (int numId = 1; numId <= kNumberings; ++numId) {
    out.start(QStringLiteral("w:num"), {{QStringLiteral("w:numId"), number(numId)}});
    out.empty(QStringLiteral("w:abstractNumId"), {{QStringLiteral("w:val"), number(numId - 1)}});
    out.end();
  }
  out.end();
  return out.text();
}

}  // namespace quillforge
