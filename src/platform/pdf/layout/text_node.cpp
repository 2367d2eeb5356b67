#include "platform/pdf/layout/text_node.h"

#include <QTextLayout>
#include <QTextOption>

#include "platform/pdf/fonts.h"

namespace pdf::layout {

namespace {

// Lines never quite reach their width: rounding must not wrap a text laid out at
// its own natural width.
constexpr qreal kWidthSlack = 0.01;
constexpr qreal kUnbounded = 1e7;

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

std::shared_ptr<LaidText> layOut(const QString& text, const TextStyle& style, std::optional<qreal> width) {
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

class TextBlock : public Block {
 public:
  TextBlock(std::shared_ptr<LaidText> text, qreal width, QColor color)
      : Block(width, text->height), m_text(std::move(text)), m_color(std::move(color)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    painter.setPen(m_color);
    m_text->layout.draw(&painter, topLeft);
  }

 private:
  std::shared_ptr<LaidText> m_text;
  QColor m_color;
};

// One line of a laid-out text, painted where the flow puts it.
class TextLineBlock : public Block {
 public:
  TextLineBlock(std::shared_ptr<LaidText> text, int index, qreal width, QColor color)
      : Block(width, text->layout.lineAt(index).height()),
        m_text(std::move(text)),
        m_index(index),
        m_color(std::move(color)) {}

  void paint(QPainter& painter, QPointF topLeft, const PaintContext&) const override {
    const QTextLine line = m_text->layout.lineAt(m_index);
    painter.setPen(m_color);
    line.draw(&painter, topLeft - QPointF(0, line.y()));
  }

 private:
  std::shared_ptr<LaidText> m_text;
  int m_index;
  QColor m_color;
};

QString forLayout(const QString& text) {
  QString result = text;
  result.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
  result.replace(u'\n', QChar::LineSeparator);
  return result;
}

}  // namespace

TextNode::TextNode(const QString& text, const TextStyle& style) : m_text(forLayout(text)), m_style(style) {}

qreal TextNode::naturalWidth() const {
  if (!m_naturalWidth) {
    auto laid = layOut(m_text, m_style, std::nullopt);
    qreal widest = 0;
    for (int i = 0; i < laid->layout.lineCount(); ++i) {
      widest = std::max(widest, laid->layout.lineAt(i).naturalTextWidth());
    }
    m_naturalWidth = widest;
  }
  return *m_naturalWidth;
}

std::shared_ptr<const Block> TextNode::layout(qreal width, std::optional<qreal>) const {
  return std::make_shared<TextBlock>(layOut(m_text, m_style, width), width, m_style.color);
}

void TextNode::flow(qreal width, std::vector<FlowPiece>& out) const {
  auto laid = layOut(m_text, m_style, width);
  for (int i = 0; i < laid->layout.lineCount(); ++i) {
    out.push_back(FlowPiece{std::make_shared<TextLineBlock>(laid, i, width, m_style.color)});
  }
}

}  // namespace pdf::layout
