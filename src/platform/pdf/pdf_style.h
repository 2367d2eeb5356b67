#pragma once

#include <QColor>
#include <QtGlobal>

namespace pdf {

// Sizes are PDF points (1/72 inch) throughout the layer.

// The text size used when a style names none.
inline constexpr qreal kDefaultTextSize = 10;

struct EdgeInsets {
  qreal left = 0;
  qreal top = 0;
  qreal right = 0;
  qreal bottom = 0;

  static constexpr EdgeInsets all(qreal v) { return {v, v, v, v}; }
  static constexpr EdgeInsets symmetric(qreal horizontal, qreal vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  constexpr qreal horizontal() const { return left + right; }
  constexpr qreal vertical() const { return top + bottom; }
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  qreal size = kDefaultTextSize;
  bool bold = false;
  QColor color = Qt::black;
  TextAlign align = TextAlign::Left;
  // Above 0, and with a width to wrap in: the lines kept; the last one kept ends
  // with an ellipsis when the text goes on.
  int maxLines = 0;
};

// Along a row: where the children sit when they leave room over.
enum class MainAxisAlignment { Start, Center, End, SpaceBetween };
// Across a column (horizontally) or a row (vertically). Stretch gives a column's
// children its whole width; in a row it counts as Start.
enum class CrossAxisAlignment { Start, Center, End, Stretch };

// One line of a border; a width of 0 draws nothing.
struct BorderSide {
  qreal width = 0;
  QColor color = Qt::black;
  bool visible() const { return width > 0 && color.alpha() > 0; }
};

struct BoxStyle {
  EdgeInsets padding{};         // inside the border
  EdgeInsets margin{};          // outside the border
  QColor fill = Qt::transparent;
  qreal borderWidth = 0;
  QColor borderColor = Qt::black;
  qreal radius = 0;             // corner radius of the fill and the border
};

struct DividerStyle {
  qreal thickness = 1;
  QColor color = QColor(0x80, 0x80, 0x80);
  qreal height = 8;             // the whole room taken, the line in its middle
};

}  // namespace pdf
