#pragma once

#include <QColor>

namespace pages {

// A light colour scheme generated from one seed colour: tonal palettes share the
// seed's hue (tone is CIE L*), as Material Design 3 builds its schemes.
struct ColorScheme {
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor background, onBackground, surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor surfaceContainerLow, surfaceContainer, surfaceContainerHigh;
  QColor outline, outlineVariant, inverseSurface, inverseOnSurface, shadow, scrim;

  static ColorScheme fromSeed(QColor seed);
};

// The colour of `tone` (0 black to 100 white) with the given CIE LCh hue and chroma,
// the chroma reduced as far as needed to stay inside sRGB.
QColor toneColor(double hueDegrees, double chroma, double tone);

}  // namespace pages
