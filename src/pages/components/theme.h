/*
 * Exposes the window's palette to QML as one singleton made only of constant properties. Scheme
 * roles are read from a ColorScheme built from the seed at construction, fixed Material and slate
 * colours come from static getters, and state-layer colours are derived from the scheme through
 * tint. Font names come from theme.cpp's variables, which loadFonts sets, so loadFonts must run
 * before QML first reads those CONSTANT properties. No property has a change signal because
 * nothing is meant to change after construction.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "pages/components/theme_palette.h"

namespace pages {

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
  // Fixed colours of the views, by their Material palette names, and the slate inks,
  // white veils and tints that the headers and cards draw with.
  Q_PROPERTY(QColor blue50 READ blue50 CONSTANT)
  Q_PROPERTY(QColor blue100 READ blue100 CONSTANT)
  Q_PROPERTY(QColor blue700 READ blue700 CONSTANT)
  Q_PROPERTY(QColor blue800 READ blue800 CONSTANT)
  Q_PROPERTY(QColor blue900 READ blue900 CONSTANT)
  Q_PROPERTY(QColor indigo800 READ indigo800 CONSTANT)
  Q_PROPERTY(QColor teal600 READ teal600 CONSTANT)
  Q_PROPERTY(QColor teal800 READ teal800 CONSTANT)
  Q_PROPERTY(QColor green50 READ green50 CONSTANT)
  Q_PROPERTY(QColor green400 READ green400 CONSTANT)
  Q_PROPERTY(QColor green600 READ green600 CONSTANT)
  Q_PROPERTY(QColor green800 READ green800 CONSTANT)
  Q_PROPERTY(QColor green900 READ green900 CONSTANT)
  Q_PROPERTY(QColor red800 READ red800 CONSTANT)
  Q_PROPERTY(QColor orange800 READ orange800 CONSTANT)
  Q_PROPERTY(QColor orange900 READ orange900 CONSTANT)
  Q_PROPERTY(QColor amber50 READ amber50 CONSTANT)
  Q_PROPERTY(QColor amber600 READ amber600 CONSTANT)
  Q_PROPERTY(QColor purple800 READ purple800 CONSTANT)
  Q_PROPERTY(QColor navy READ navy CONSTANT)
  Q_PROPERTY(QColor ink900 READ ink900 CONSTANT)
  Q_PROPERTY(QColor ink800 READ ink800 CONSTANT)
  Q_PROPERTY(QColor ink700 READ ink700 CONSTANT)
  Q_PROPERTY(QColor ink500 READ ink500 CONSTANT)
  Q_PROPERTY(QColor paleBackground READ paleBackground CONSTANT)
  Q_PROPERTY(QColor frameTop READ frameTop CONSTANT)
  Q_PROPERTY(QColor frameBottom READ frameBottom CONSTANT)
  Q_PROPERTY(QColor white18 READ white18 CONSTANT)
  Q_PROPERTY(QColor white80 READ white80 CONSTANT)
  Q_PROPERTY(QColor white85 READ white85 CONSTANT)
  Q_PROPERTY(QColor white90 READ white90 CONSTANT)
  Q_PROPERTY(QColor primaryHovered READ primaryHovered CONSTANT)
  Q_PROPERTY(QColor primaryPressed READ primaryPressed CONSTANT)
  Q_PROPERTY(QColor onSurfaceDisabledContainer READ onSurfaceDisabledContainer CONSTANT)

 public:
  // Kept as a QRgb so it can be a compile-time constant. It carries an alpha byte, so the
  // constructor and seed() both read it with fromRgba.
  static constexpr QRgb kSeed = 0xFF0B132B;

  // QML builds the singleton through this constructor, since the class has no create() of its own.
  // Each construction generates the scheme anew from kSeed.
  explicit Theme(QObject* parent = nullptr);

  // Returns a new QColor on each call, equal to the colour the scheme was generated from rather
  // than any scheme role.
  QColor seed() const { return QColor::fromRgba(kSeed); }
  // Both font getters read theme.cpp's variables on each call. They give the defaults until
  // loadFonts registers the shipped files.
  QString fontFamily() const;
  QString iconFontFamily() const;
  // The scheme getters return copies of m_scheme's members, which are set only in the constructor.
  // That is what keeps the CONSTANT flags true.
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
  // shadow and scrim pass through whatever alpha the scheme gives them.
  QColor shadow() const { return m_scheme.shadow; }
  QColor scrim() const { return m_scheme.scrim; }
  // The fixed colours are static and independent of the seed, so changing kSeed leaves them alone.
  // Each is built from 8-bit red, green and blue at full opacity.
  static QColor blue50() { return QColor(0xE3, 0xF2, 0xFD); }
  static QColor blue100() { return QColor(0xBB, 0xDE, 0xFB); }
  static QColor blue700() { return QColor(0x19, 0x76, 0xD2); }
  static QColor blue800() { return QColor(0x15, 0x65, 0xC0); }
  static QColor blue900() { return QColor(0x0D, 0x47, 0xA1); }
  static QColor indigo800() { return QColor(0x28, 0x35, 0x93); }
  static QColor teal600() { return QColor(0x00, 0x89, 0x7B); }
  static QColor teal800() { return QColor(0x00, 0x69, 0x5C); }
  static QColor green50() { return QColor(0xE8, 0xF5, 0xE9); }
  static QColor green400() { return QColor(0x66, 0xBB, 0x6A); }
  static QColor green600() { return QColor(0x43, 0xA0, 0x47); }
  static QColor green800() { return QColor(0x2E, 0x7D, 0x32); }
  static QColor green900() { return QColor(0x1B, 0x5E, 0x20); }
  static QColor red800() { return QColor(0xC6, 0x28, 0x28); }
  static QColor orange800() { return QColor(0xEF, 0x6C, 0x00); }
  static QColor orange900() { return QColor(0xE6, 0x51, 0x00); }
  static QColor amber50() { return QColor(0xFF, 0xF8, 0xE1); }
  static QColor amber600() { return QColor(0xFF, 0xB3, 0x00); }
  static QColor purple800() { return QColor(0x6A, 0x1B, 0x9A); }
  // navy, the inks and the backgrounds below are plain opaque colours like the Material ones
  // above. Each call builds a new one.
  static QColor navy() { return QColor(0x1F, 0x3A, 0x5F); }
  static QColor ink900() { return QColor(0x1B, 0x1F, 0x24); }
  static QColor ink800() { return QColor(0x2F, 0x3B, 0x48); }
  static QColor ink700() { return QColor(0x3C, 0x46, 0x50); }
  static QColor ink500() { return QColor(0x5F, 0x6B, 0x7A); }
  static QColor paleBackground() { return QColor(0xF4, 0xF7, 0xFB); }
  static QColor frameTop() { return QColor(0xF5, 0xF6, 0xF8); }
  static QColor frameBottom() { return QColor(0xE4, 0xE7, 0xEB); }
  // Each veil is white with the alpha named in it as a percentage. white18 has alpha 0.18, about
  // 46 of 255, and the float literals match fromRgbF's parameters.
  static QColor white18() { return QColor::fromRgbF(1, 1, 1, 0.18f); }
  static QColor white80() { return QColor::fromRgbF(1, 1, 1, 0.8f); }
  static QColor white85() { return QColor::fromRgbF(1, 1, 1, 0.85f); }
  static QColor white90() { return QColor::fromRgbF(1, 1, 1, 0.9f); }
  // The state layers of Material buttons over the primary colour, and of a disabled filled button.
  QColor primaryHovered() const { return tint(primary(), 0.06); }
  // Because tint replaces alpha, these colours keep the red, green and blue of primary or
  // onSurface and set alpha to exactly 0.06 or 0.12; 0.12 is about 31 of 255. They are not static
  // because they read m_scheme.
  QColor primaryPressed() const { return tint(primary(), 0.12); }
  // This layer follows onSurface, not primary, so it does not take the primary colour of the
  // filled button.
  QColor onSurfaceDisabledContainer() const { return tint(onSurface(), 0.12); }

  // `color` with the opacity `alpha` (0 to 1).
  Q_INVOKABLE QColor tint(const QColor& color, double alpha) const;

  // Registers the shipped fonts; returns false when one cannot be loaded.
  static bool loadFonts();

 private:
  // Filled once in the constructor from kSeed. Every scheme getter and the three tinted colours
  // read it, and the class offers no way to replace it.
  ColorScheme m_scheme;
};

}  // namespace pages
