/*
 * Checks the colour scheme built from the theme's seed colour: each text colour must reach a
 * contrast of 4.5 on its background, the primary must stay blue, and toneColor must grow brighter
 * with tone, from black to white.
 */
#include <gtest/gtest.h>

#include "pages/components/theme.h"
#include "pages/components/theme_palette.h"

namespace {

// Each sRGB channel is linearised and then weighted, so black gives 0 and white gives 1.
double luminance(const QColor& c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The result does not depend on the order of the arguments and runs from 1 for equal colours to 21
// for black on white: (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(ThemePalette, SchemeFromTheSeedIsReadable) {
  const auto s = pages::ColorScheme::fromSeed(QColor::fromRgba(pages::Theme::kSeed));
  struct Pair {
    const char* name;
    QColor fg, bg;
  };
  for (const Pair& p : {Pair{"primary", s.onPrimary, s.primary}, Pair{"primary container", s.onPrimaryContainer, s.primaryContainer},
                        Pair{"surface", s.onSurface, s.surface}, Pair{"error", s.onError, s.error},
                        Pair{"surface variant", s.onSurfaceVariant, s.surfaceVariant}}) {
    EXPECT_GE(contrast(p.fg, p.bg), 4.5) << p.name;
  }
  // The primary keeps the seed's blue hue.
  EXPECT_GT(s.primary.blueF(), s.primary.redF());
  EXPECT_GT(s.primary.blueF(), s.primary.greenF());
}

TEST(ThemePalette, TonesRunFromDarkToLight) {
  // Starts below 0, so tone 0, which is black with luminance 0, passes the first comparison.
  double previous = -1;
  for (int tone = 0; tone <= 100; tone += 10) {
    const double l = luminance(pages::toneColor(270, 48, tone));
    EXPECT_GT(l, previous) << tone;
    previous = l;
  }
  // Even with chroma 200, the two ends still give pure black and pure white.
  EXPECT_EQ(pages::toneColor(30, 200, 0), QColor(0, 0, 0));
  EXPECT_EQ(pages::toneColor(30, 200, 100), QColor(255, 255, 255));
}

}  // namespace
