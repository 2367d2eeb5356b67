/*
 * Exposes one fixed set of colours and font family names to QML as a singleton. Each colour getter
 * returns a copy of a field of m_scheme, and every property is CONSTANT, so QML reads each value
 * once and never re-evaluates bindings to it. The seed colour is the only colour held here
 * directly rather than in m_scheme. Fonts are registered through the static loadFonts, which needs
 * no Theme instance.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/theme_palette.h"

namespace app {

// The window's colours and fonts, generated once from the seed colour.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QColor seed READ seed CONSTANT)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
  Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
  Q_PROPERTY(QColor primary READ primary CONSTANT)
  Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
  Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
  Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
  Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
  Q_PROPERTY(QColor secondary READ secondary CONSTANT)
  Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
  Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
  Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
  Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
  Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)
  Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
  Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)
  Q_PROPERTY(QColor error READ error CONSTANT)
  Q_PROPERTY(QColor onError READ onError CONSTANT)
  Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
  Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
  Q_PROPERTY(QColor background READ background CONSTANT)
  Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
  Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
  Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
  Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow CONSTANT)
  Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
  Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
  Q_PROPERTY(QColor outline READ outline CONSTANT)
  Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
  Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
  Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)
  Q_PROPERTY(QColor shadow READ shadow CONSTANT)
  Q_PROPERTY(QColor scrim READ scrim CONSTANT)

 public:
  // The seed as a packed QRgb value, kept as a compile-time constant so code can use it without a
  // Theme instance.
  static constexpr QRgb kSeed = 0xFF0B132B;

  // The QML engine makes the singleton instance itself; the default parent argument lets this
  // constructor serve as the default constructor it needs.
  explicit Theme(QObject* parent = nullptr);

  // Converted on each call with QColor::fromRgba, so the top byte of kSeed is read as alpha rather
  // than dropped.
  QColor seed() const { return QColor::fromRgba(kSeed); }
  QString fontFamily() const;
  QString iconFontFamily() const;
  // Every colour getter below copies one field of m_scheme unchanged. Because their properties are
  // CONSTANT, changing m_scheme after QML has read it would not update items already bound to it.
  QColor primary() const { return m_scheme.primary; }
  QColor onPrimary() const { return m_scheme.onPrimary; }
  QColor primaryContainer() const { return m_scheme.primaryContainer; }
  QColor onPrimaryContainer() const { return m_scheme.onPrimaryContainer; }
  QColor inversePrimary() const { return m_scheme.inversePrimary; }
  QColor secondary() const { return m_scheme.secondary; }
  QColor onSecondary() const { return m_scheme.onSecondary; }
  QColor secondaryContainer() const { return m_scheme.secondaryContainer; }
  QColor onSecondaryContainer() const { return m_scheme.onSecondaryContainer; }
  QColor tertiary() const { return m_scheme.tertiary; }
  QColor onTertiary() const { return m_scheme.onTertiary; }
  QColor tertiaryContainer() const { return m_scheme.tertiaryContainer; }
  QColor onTertiaryContainer() const { return m_scheme.onTertiaryContainer; }
  QColor error() const { return m_scheme.error; }
  QColor onError() const { return m_scheme.onError; }
  QColor errorContainer() const { return m_scheme.errorContainer; }
  QColor onErrorContainer() const { return m_scheme.onErrorContainer; }
  QColor background() const { return m_scheme.background; }
  QColor onBackground() const { return m_scheme.onBackground; }
  QColor surface() const { return m_scheme.surface; }
  QColor onSurface() const { return m_scheme.onSurface; }
  QColor surfaceVariant() const { return m_scheme.surfaceVariant; }
  QColor onSurfaceVariant() const { return m_scheme.onSurfaceVariant; }
  QColor surfaceContainerLow() const { return m_scheme.surfaceContainerLow; }
  QColor surfaceContainer() const { return m_scheme.surfaceContainer; }
  QColor surfaceContainerHigh() const { return m_scheme.surfaceContainerHigh; }
  QColor outline() const { return m_scheme.outline; }
  QColor outlineVariant() const { return m_scheme.outlineVariant; }
  QColor inverseSurface() const { return m_scheme.inverseSurface; }
  QColor inverseOnSurface() const { return m_scheme.inverseOnSurface; }
  QColor shadow() const { return m_scheme.shadow; }
  QColor scrim() const { return m_scheme.scrim; }

  // Registers the shipped fonts; returns false when one cannot be loaded.
  static bool loadFonts();

 private:
  // The scheme behind all the colour getters except seed; no method shown here changes it.
  ColorScheme m_scheme;
};

}  // namespace app
