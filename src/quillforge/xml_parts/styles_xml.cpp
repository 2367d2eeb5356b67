/*
 * Builds the styles part from a fixed table of paragraph styles. Each Style row carries its id,
 * its display name, whether the next paragraph returns to Normal, and two optional callbacks that
 * write the inside of w:pPr and w:rPr. writeStyle wraps each callback in its element only when the
 * callback is set. generate writes the document defaults first, then every row in table order.
 * Small helpers and the heading, bold and numbering factories capture values so that rows can
 * share property writers.
 */
#include "quillforge/xml_parts/styles_xml.h"

#include <functional>

#include "quillforge/xml_parts/namespaces.h"
#include "quillforge/xml_parts/xml_writer.h"

namespace quillforge {

namespace {

using Properties = std::function<void(XmlWriter&)>;

struct Style {
  QString id;
  QString name;
  // When true, the style writes w:next with Normal as the style for the paragraph that follows.
  bool nextNormal;
  Properties paragraph;  // empty: no w:pPr
  Properties run;        // empty: no w:rPr
};

QString number(int value) { return QString::number(value); }

void spacing(XmlWriter& out, int before, int after) {
  // A negative before leaves out w:before, so the value comes from the defaults; Subtitle and
  // Footnote pass -1.
  if (before < 0) {
    out.empty(QStringLiteral("w:spacing"), {{QStringLiteral("w:after"), number(after)}});
  } else {
    out.empty(QStringLiteral("w:spacing"),
              {{QStringLiteral("w:before"), number(before)}, {QStringLiteral("w:after"), number(after)}});
  }
}

void indentation(XmlWriter& out, int left, int right) {
  out.empty(QStringLiteral("w:ind"),
            {{QStringLiteral("w:left"), number(left)}, {QStringLiteral("w:right"), number(right)}});
}

void size(XmlWriter& out, int halfPoints) {
  out.empty(QStringLiteral("w:sz"), {{QStringLiteral("w:val"), number(halfPoints)}});
  // The size is in half-points, so 22 is 11 pt. The same value goes to both the regular and the
  // complex-script size.
  out.empty(QStringLiteral("w:szCs"), {{QStringLiteral("w:val"), number(halfPoints)}});
}

void color(XmlWriter& out, const QString& rgb) {
  out.empty(QStringLiteral("w:color"), {{QStringLiteral("w:val"), rgb}});
}

void flag(XmlWriter& out, const QString& name) { out.empty(name); }

// keepNext keeps a heading on the same page as the paragraph after it. Outline levels count from
// 0, so Heading1 passes 0.
Properties heading(int before, int after, int outlineLevel) {
  return [=](XmlWriter& out) {
    flag(out, QStringLiteral("w:keepNext"));
    spacing(out, before, after);
    out.empty(QStringLiteral("w:outlineLvl"), {{QStringLiteral("w:val"), number(outlineLevel)}});
  };
}

Properties bold(int halfPoints) {
  return [=](XmlWriter& out) {
    flag(out, QStringLiteral("w:b"));
    size(out, halfPoints);
  };
}

// List styles put their paragraphs at level 0 of numbering instance numId, which must be one of
// the ids 1 to 5 written in the numbering part.
Properties numbering(int numId) {
  return [=](XmlWriter& out) {
    out.start(QStringLiteral("w:numPr"));
    out.empty(QStringLiteral("w:ilvl"), {{QStringLiteral("w:val"), QStringLiteral("0")}});
    out.empty(QStringLiteral("w:numId"), {{QStringLiteral("w:val"), number(numId)}});
    out.end();
  };
}

// Properties are written in the order the schema requires (pPr: shd before spacing
// before ind; rPr: color before sz), since strict readers refuse any other.
QList<Style> styles() {
  // Normal must keep the id "Normal": writeStyle marks it as the default by that id, and every
  // other style is based on it.
  return {
      {QStringLiteral("Normal"), QStringLiteral("Normal"), false, {}, {}},
      {QStringLiteral("Heading1"), QStringLiteral("heading 1"), true, heading(480, 240, 0), bold(48)},
      {QStringLiteral("Heading2"), QStringLiteral("heading 2"), true, heading(360, 200, 1), bold(36)},
      {QStringLiteral("Heading3"), QStringLiteral("heading 3"), true, heading(280, 160, 2), bold(28)},
      {QStringLiteral("Heading4"), QStringLiteral("heading 4"), true, heading(200, 120, 3), bold(26)},
      {QStringLiteral("Subtitle"), QStringLiteral("Subtitle"), true,
       [](XmlWriter& out) { spacing(out, -1, 200); },
       [](XmlWriter& out) {
         // Italic, then color, then size: the rPr order the schema requires.
         flag(out, QStringLiteral("w:i"));
         color(out, QStringLiteral("5A5A5A"));
         size(out, 28);
       }},
      {QStringLiteral("Caption"), QStringLiteral("Caption"), false,
       [](XmlWriter& out) { spacing(out, 120, 120); },
       [](XmlWriter& out) {
         color(out, QStringLiteral("595959"));
         size(out, 20);
       }},
      {QStringLiteral("Quote"), QStringLiteral("Quote"), true,
       [](XmlWriter& out) {
         spacing(out, 200, 200);
         indentation(out, 720, 720);
       },
       [](XmlWriter& out) {
         flag(out, QStringLiteral("w:i"));
         color(out, QStringLiteral("404040"));
       }},
      {QStringLiteral("CodeBlock"), QStringLiteral("Code Block"), false,
       [](XmlWriter& out) {
         // w:shd comes before spacing and ind in w:pPr. A clear pattern with fill F5F5F5 gives a
         // plain light background.
         out.empty(QStringLiteral("w:shd"),
                   {{QStringLiteral("w:val"), QStringLiteral("clear")},
                    {QStringLiteral("w:fill"), QStringLiteral("F5F5F5")}});
         spacing(out, 120, 120);
         indentation(out, 360, 360);
       },
       [](XmlWriter& out) {
         out.empty(QStringLiteral("w:rFonts"), {{QStringLiteral("w:ascii"), QStringLiteral("Courier New")},
                                                {QStringLiteral("w:hAnsi"), QStringLiteral("Courier New")},
                                                {QStringLiteral("w:cs"), QStringLiteral("Courier New")}});
         size(out, 20);
       }},
      {QStringLiteral("Footnote"), QStringLiteral("Footnote Text"), false,
       [](XmlWriter& out) { spacing(out, -1, 60); },
       [](XmlWriter& out) {
         color(out, QStringLiteral("666666"));
         size(out, 18);
       }},
      {QStringLiteral("ListBullet"), QStringLiteral("List Bullet"), false, numbering(1), {}},
      {QStringLiteral("ListNumber"), QStringLiteral("List Number"), false, numbering(2), {}},
      {QStringLiteral("ListDash"), QStringLiteral("List Dash"), false, numbering(3), {}},
      {QStringLiteral("ListNumberAlpha"), QStringLiteral("List Number Alpha"), false, numbering(4), {}},
      {QStringLiteral("ListNumberRoman"), QStringLiteral("List Number Roman"), false, numbering(5), {}},
  };
}

// Run defaults come before paragraph defaults. These values apply wherever a style sets nothing.
void writeDocDefaults(XmlWriter& out, const QString& fontFamily, int fontSize) {
  out.start(QStringLiteral("w:docDefaults"));
  out.start(QStringLiteral("w:rPrDefault"));
  out.start(QStringLiteral("w:rPr"));
  out.empty(QStringLiteral("w:rFonts"),
            {{QStringLiteral("w:ascii"), fontFamily}, {QStringLiteral("w:hAnsi"), fontFamily}});
  size(out, fontSize);
  out.end();
  out.end();
  out.start(QStringLiteral("w:pPrDefault"));
  out.start(QStringLiteral("w:pPr"));
  // A line of 240 with the auto rule is single spacing, and after="0" removes the gap after
  // paragraphs unless a style adds one.
  out.empty(QStringLiteral("w:spacing"), {{QStringLiteral("w:after"), QStringLiteral("0")},
                                          {QStringLiteral("w:line"), QStringLiteral("240")},
                                          {QStringLiteral("w:lineRule"), QStringLiteral("auto")}});
  out.end();
  out.end();
  out.end();
}

void writeStyle(XmlWriter& out, const Style& style) {
  // The default paragraph style is found by its id rather than by its position in the table.
  const bool isDefault = style.id == QLatin1String("Normal");
  if (isDefault) {
    out.start(QStringLiteral("w:style"), {{QStringLiteral("w:type"), QStringLiteral("paragraph")},
                                          {QStringLiteral("w:default"), QStringLiteral("1")},
                                          {QStringLiteral("w:styleId"), style.id}});
  } else {
    out.start(QStringLiteral("w:style"), {{QStringLiteral("w:type"), QStringLiteral("paragraph")},
                                          {QStringLiteral("w:styleId"), style.id}});
  }
  out.empty(QStringLiteral("w:name"), {{QStringLiteral("w:val"), style.name}});
  if (!isDefault) {
    // Every style but Normal is based on Normal, so properties it leaves unset come from Normal
    // and the defaults.
    out.empty(QStringLiteral("w:basedOn"), {{QStringLiteral("w:val"), QStringLiteral("Normal")}});
  }
  if (style.nextNormal) {
    out.empty(QStringLiteral("w:next"), {{QStringLiteral("w:val"), QStringLiteral("Normal")}});
  }
  out.empty(QStringLiteral("w:qFormat"));
  // An empty std::function tests false, so rows given {} write no w:pPr or w:rPr at all.
  if (style.paragraph) {
    out.start(QStringLiteral("w:pPr"));
    style.paragraph(out);
    out.end();
  }
  if (style.run) {
    out.start(QStringLiteral("w:rPr"));
    style.run(out);
    out.end();
  }
  out.end();
}

}  // namespace

QString StylesXml::generate(const QString& fontFamily, int fontSize) {
  XmlWriter out;
  out.start(QStringLiteral("w:styles"), {{QStringLiteral("xmlns:w"), ns::kWordprocessingMain}});
  writeDocDefaults(out, fontFamily, fontSize);
  for (const Style& style : styles()) {
    writeStyle(out, style);
  }
  out.end();
  return out.text();
}

}  // namespace quillforge
