// Developer tool: paints the program's own artwork, the sign-in background and the
// branding picture, so that no third-party image is needed.
//   velmaron_render_artwork <assets folder>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

#include <QFontDatabase>

namespace {

// The sky is a diagonal gradient from the top-left corner to the bottom-right. Rings, a glow and
// seams are then painted over it in that order, each blending onto what came before.
QImage background() {
  QImage image(1920, 1200, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, image.width(), image.height());
  sky.setColorAt(0, QColor(0x0B, 0x13, 0x2B));
  sky.setColorAt(0.55, QColor(0x1C, 0x2A, 0x4F));
  sky.setColorAt(1, QColor(0x3A, 0x50, 0x7A));
  p.fillRect(image.rect(), sky);
  // Concentric rings, like the target of a training pad.
  const QPointF centre(image.width() * 0.72, image.height() * 0.42);
  // Ring i has radius 80 + 70·i, from 80 up to 990 at i = 13. Its alpha runs from 18 to 31 and its
  // width from 2 to 9.8, so the outer rings are bolder.
  for (int i = 0; i < 14; ++i) {
    QPen pen(QColor(255, 255, 255, 18 + i));
    pen.setWidthF(2 + i * 0.6);
    p.setPen(pen);
    const double r = 80 + i * 70;
    p.drawEllipse(centre, r, r);
  }
  // A warm glow where a dojang's light would fall.
  QRadialGradient glow(centre, 700);
  // The glow fades from alpha 70 at the ring centre to transparent at radius 700. Filling the
  // whole rectangle blends it over the rings without hiding them.
  glow.setColorAt(0, QColor(0xE5, 0x39, 0x35, 70));
  glow.setColorAt(1, QColor(0xE5, 0x39, 0x35, 0));
  p.fillRect(image.rect(), glow);
  // Mat seams.
  p.setPen(QPen(QColor(255, 255, 255, 16), 3));
  // Each seam runs at 45° from (x, bottom) to (x + height, top). Starting x at −height lets lines
  // that begin left of the image still cross it, so seams 160 px apart cover every part.
  for (int x = -image.height(); x < image.width(); x += 160) p.drawLine(x, image.height(), x + image.height(), 0);
  return image;
}

// The premultiplied ARGB image starts fully transparent, so the PNG keeps an alpha channel around
// the emblem and text.
QImage branding() {
  QImage image(960, 240, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Emblem: a navy disc with a red and blue split circle (the colours of a hogu).
  const QRectF disc(16, 16, 208, 208);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0B, 0x13, 0x2B));
  p.drawEllipse(disc);
  QPainterPath red;
  red.moveTo(disc.center());
  // The path runs from the centre to the top of the inset circle, 24 px inside the disc. The arc
  // then sweeps 180° counter-clockwise through the left side to the bottom, and closing the path
  // gives a half disc. The blue half starts at 270° to take the right side.
  red.arcTo(disc.adjusted(24, 24, -24, -24), 90, 180);
  red.closeSubpath();
  p.setBrush(QColor(0xD3, 0x2F, 0x2F));
  p.drawPath(red);
  QPainterPath blue;
  blue.moveTo(disc.center());
  blue.arcTo(disc.adjusted(24, 24, -24, -24), 270, 180);
  blue.closeSubpath();
  p.setBrush(QColor(0x19, 0x76, 0xD2));
  p.drawPath(blue);
  p.setBrush(Qt::white);
  // The white dot of radius 22 covers the point where the two half discs meet.
  p.drawEllipse(disc.center(), 22, 22);

  QFont title(QStringLiteral("Roboto"));
  title.setPixelSize(112);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0x0B, 0x13, 0x2B));
  p.drawText(QRectF(256, 20, 700, 140), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VELMARON"));
  QFont tagline(QStringLiteral("Roboto"));
  tagline.setPixelSize(40);
  p.setFont(tagline);
  p.setPen(QColor(0xD3, 0x2F, 0x2F));
  p.drawText(QRectF(262, 150, 700, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAEKWONDO CLUB MANAGER"));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication is created before any painting because drawing text with QFont needs a GUI
  // application.
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmaron_render_artwork <assets folder>\n");
    return 2;
  }
  const QDir assets(QString::fromLocal8Bit(argv[1]));
  // The fonts are registered before branding() runs, because its text asks for the Roboto family.
  // Their return values are ignored, so a missing file only changes the face the text is drawn in.
  QFontDatabase::addApplicationFont(assets.filePath(QStringLiteral("fonts/Roboto-Bold.ttf")));
  QFontDatabase::addApplicationFont(assets.filePath(QStringLiteral("fonts/Roboto-Regular.ttf")));
  assets.mkpath(QStringLiteral("images"));
  assets.mkpath(QStringLiteral("branding"));
  // Because of &&, when the background fails to save, the branding is neither painted nor saved,
  // and the tool exits with 1.
  const bool ok = background().save(assets.filePath(QStringLiteral("images/velmaron_background.jpg")), "JPG", 85) &&
                  branding().save(assets.filePath(QStringLiteral("branding/velmaron_branding.png")), "PNG");
  return ok ? 0 : 1;
}
