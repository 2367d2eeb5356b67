/*
 * Builds the colour scheme from the seed and keeps the font family names in file-level variables.
 * loadFonts overwrites those names with the ones the registered files report.
 */
#include "pages/components/theme.h"

#include <QFontDatabase>

namespace pages {

namespace {
// These defaults stay when a file fails to load or reports no family.
QString g_fontFamily = QStringLiteral("Roboto");
QString g_iconFamily = QStringLiteral("Material Icons");
}  // namespace

Theme::Theme(QObject* parent) : QObject(parent), m_scheme(ColorScheme::fromSeed(QColor::fromRgba(kSeed))) {}

QColor Theme::tint(const QColor& color, double alpha) const {
  QColor tinted = color;
  // The alpha is replaced, not scaled: a colour at alpha 0.5 tinted with 0.12 ends at 0.12.
  tinted.setAlphaF(static_cast<float>(alpha));
  return tinted;
}

QString Theme::fontFamily() const { return g_fontFamily; }
QString Theme::iconFontFamily() const { return g_iconFamily; }

bool Theme::loadFonts() {
  bool ok = true;
  for (const char* file : {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf"}) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file));
    if (id < 0) {
      ok = false;
      continue;
    }
    // Each loaded file overwrites the name, so the last one wins. value(0, ...) keeps the previous
    // name when the file reports an empty list.
    g_fontFamily = QFontDatabase::applicationFontFamilies(id).value(0, g_fontFamily);
  }
  const int icons = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
  if (icons < 0) {
    ok = false;
  } else {
    g_iconFamily = QFontDatabase::applicationFontFamilies(icons).value(0, g_iconFamily);
  }
  return ok;
}

}  // namespace pages
