#include "platform/pdf/fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QStringList>

// Resources of a static library are not registered unless something refers to them.
static void initFontResource() { Q_INIT_RESOURCE(pdf_fonts); }

namespace pdf {

QString defaultFontFamily() {
  static const QString family = [] {
    initFontResource();
    QString name;
    for (const char* file : {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (name.isEmpty() && !families.isEmpty()) name = families.first();
    }
    return name.isEmpty() ? QStringLiteral("DejaVu Sans") : name;
  }();
  return family;
}

QFont fontFor(const TextStyle& style) {
  QFont font(defaultFontFamily());
  font.setPointSizeF(style.size);
  font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
  // Hinting would make widths depend on the device; pages are measured once and
  // painted on PDF writers and printers of any resolution.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  return font;
}

const QPaintDevice* metricsDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(72 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return &device;
}

}  // namespace pdf
