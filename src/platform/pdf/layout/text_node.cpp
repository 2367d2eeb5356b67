#include "platform/pdf/layout/text_node.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include "platform/pdf/fonts.h"

namespace pdf::layout {

namespace {

// Lines never quite reach their width: rounding must not wrap a text laid out at
// its own natural width.
constexpr qreal kWidthSlack = 0.01;
constexpr qreal kUnbounded = 1e7;
constexpr qreal kEpsilon = 0.01;

Qt::Alignment alignmentOf(TextAlign align) {
  switch (align) {
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
  }
  return Qt::AlignLeft;
}

struct LaidText {
  LaidText(const QString& text, const QFont& font) : layout(text, font, metricsDevice()) {}
  QTextLayout layout;
  qreal height = 0;
};

std::shared_ptr<LaidText> layOutOnce(const QString& text, const TextStyle& style, std::optional<qreal> width) {
  auto result = std::make_shared<LaidText>(text, fontFor(style));
  QTextLayout& layout = result->layout;
  QTextOption option(alignmentOf(style.align));
  option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Without a width a line ends only at a line separator or at the end.
    line.setLineWidth(width ? std::max<qreal>(0, *width) + kWidthSlack : kUnbounded);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  result->height = y;
  return result;
}

std::shared_ptr<LaidText> layOut(const QString& text, const TextStyle& style, std::optional<qreal> width) {
  auto laid = layOutOnce(text, style, width);
  const int keep = style.maxLines;
  if (!width || keep <= 0 || laid->layout.lineCount() <= keep) return laid;
  // The lines before the last one kept stay as they are; the rest of the text is
  // shortened to one line ending with an ellipsis.
  const int cut = laid->layout.lineAt(keep - 1).textStart();
  QString rest = text.mid(cut);
  rest.replace(QChar::LineSeparator, u' ');
  const QFontMetricsF metrics(fontFor(style), metricsDevice());
  // Measuring and laying out may round differently: narrow the target until the
  // shortened line does not wrap.
  for (qreal target = std::max<qreal>(0, *width); target >= 0; target -= std::max<qreal>(1, target / 20)) {
    laid = layOutOnce(text.left(cut) + metrics.elidedText(rest, Qt::ElideRight, target), style, width);
    if (laid->layout.lineCount() <= keep || target == 0) break;
  }
  return laid;
}

// Lines `first` to `end` (excluded) of a laid-out text.
class TextBlock : public Block {
 public:
  TextBlock(std::shared_ptr<LaidText> text, int first, int end, qreal width, QColor color)
      : Block(width, extent(*text, first, end)),
        m_text(std::move(text)),
        m_first(first),
        m_end(end),
        m_color(std::move(color)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    painter.setPen(m_color);
    if (m_first == 0 && m_end == m_text->layout.lineCount()) {
      m_text->layout.draw(&painter, topLeft);
      return;
    }
    const QPointF origin = topLeft - QPointF(0, m_text->layout.lineAt(m_first).y());
    for (int i = m_first; i < m_end; ++i) m_text->layout.lineAt(i).draw(&painter, origin);
  }

  std::optional<BlockSplit> split(qreal room) const override {
    if (height() <= room + kEpsilon) return BlockSplit{std::make_shared<TextBlock>(*this), nullptr};
    const qreal top = m_first < m_end ? m_text->layout.lineAt(m_first).y() : 0;
    int cut = m_first;
    while (cut < m_end) {
      const QTextLine line = m_text->layout.lineAt(cut);
      if (line.y() + line.height() - top > room + kEpsilon) break;
      ++cut;
    }
    if (cut == m_first) return std::nullopt;
    return BlockSplit{std::make_shared<TextBlock>(m_text, m_first, cut, width(), m_color),
                      std::make_shared<TextBlock>(m_text, cut, m_end, width(), m_color)};
  }

 private:
  static qreal extent(const LaidText& text, int first, int end) {
    if (first >= end) return 0;
    const QTextLine last = text.layout.lineAt(end - 1);
    return last.y() + last.height() - text.layout.lineAt(first).y();
  }

  std::shared_ptr<LaidText> m_text;
  int m_first;
  int m_end;
  QColor m_color;
};

// Line breaks as the layout draws them; other control characters would print as
// boxes: blanks become spaces, the rest is left out.
QString forLayout(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case u'\r':
        if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        [[fallthrough]];
      case u'\n':
      case 0x85:  // next line
        result.append(QChar::LineSeparator);
        continue;
      case u'\t':
      case u'\v':
      case u'\f':
        result.append(u' ');
        continue;
      default:
        break;
    }
    if (c.category() == QChar::Other_Control) continue;
    result.append(c);
  }
  return result;
}

}  // namespace

TextNode::TextNode(const QString& text, const TextStyle& style) : m_text(forLayout(text)), m_style(style) {}

qreal TextNode::naturalWidth() const {
  if (!m_naturalWidth) {
    auto laid = layOutOnce(m_text, m_style, std::nullopt);
    qreal widest = 0;
    for (int i = 0; i < laid->layout.lineCount(); ++i) {
      widest = std::max(widest, laid->layout.lineAt(i).naturalTextWidth());
    }
    m_naturalWidth = widest;
  }
  return *m_naturalWidth;
}

std::shared_ptr<const Block> TextNode::layout(qreal width, std::optional<qreal>) const {
  auto laid = layOut(m_text, m_style, width);
  const int lines = laid->layout.lineCount();
  return std::make_shared<TextBlock>(std::move(laid), 0, lines, width, m_style.color);
}

void TextNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  auto laid = layOut(m_text, m_style, width);
  for (int i = 0; i < laid->layout.lineCount(); ++i) {
    out.push_back(FlowPiece{std::make_shared<TextBlock>(laid, i, i + 1, width, m_style.color)});
  }
}

}  // namespace pdf::layout
