/*
 * Builds a light ColorScheme from one seed colour by working in CIE LCh. toLch takes the seed
 * through linear RGB, XYZ against the D65 white and L*a*b* to get its hue and chroma. toneColor
 * turns each hue, chroma and tone back into sRGB through toRgb, lowering the chroma when the
 * colour falls outside the gamut. fromSeed keeps hue and chroma fixed within each colour family
 * and varies only the tone.
 */
#include "pages/components/theme_palette.h"

#include <algorithm>
#include <cmath>

namespace pages {

namespace {

constexpr double kPi = 3.14159265358979323846;
// D65 white point.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

// The sRGB transfer curve takes a gamma-encoded component in [0,1] to linear light, and fromLinear
// is its inverse.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

// L*a*b* companding, with a linear segment for very dark values. labFInv inverts it and tests the
// cube of t, so both directions switch at the same threshold.
double labF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double labFInv(double t) { return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0); }

struct Lch {
  double l, c, h;
};

Lch toLch(const QColor& color) {
  const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kXn;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kYn;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kZn;
  const double fx = labF(x), fy = labF(y), fz = labF(z);
  const double l = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
  // The hue comes from atan2 in degrees and is shifted from (-180,180] into [0,360). The chroma is
  // the length of (a, b).
  double h = std::atan2(bb, a) * 180.0 / kPi;
  if (h < 0) h += 360.0;
  return {l, std::hypot(a, bb), h};
}

// sRGB components of an LCh colour; false when it falls outside the gamut.
bool toRgb(double l, double c, double h, double rgb[3]) {
  const double a = c * std::cos(h * kPi / 180.0), b = c * std::sin(h * kPi / 180.0);
  const double fy = (l + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - b / 200.0;
  const double x = labFInv(fx) * kXn, y = labFInv(fy) * kYn, z = labFInv(fz) * kZn;
  const double lin[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                         -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                         0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    // The small tolerance keeps rounding noise at the gamut edge from counting as outside.
    // Components are still clamped, so rgb holds usable values either way.
    if (lin[i] < -1e-4 || lin[i] > 1.0001) inside = false;
    rgb[i] = fromLinear(std::clamp(lin[i], 0.0, 1.0));
  }
  return inside;
}

}  // namespace

QColor toneColor(double hueDegrees, double chroma, double tone) {
  double rgb[3];
  if (tone <= 0) return QColor(0, 0, 0);
  if (tone >= 100) return QColor(255, 255, 255);
  // Binary search over chroma at a fixed hue and tone. lo only takes values that fitted (or stays
  // 0), and hi only values that did not. After 30 halvings of a chroma of 48, the gap is about
  // 4.5e-8.
  if (!toRgb(tone, chroma, hueDegrees, rgb)) {
    double lo = 0, hi = chroma;
    for (int i = 0; i < 30; ++i) {
      const double mid = (lo + hi) / 2;
      (toRgb(tone, mid, hueDegrees, rgb) ? lo : hi) = mid;
    }
    // rgb is recomputed at lo because the last probe in the loop may have been an out-of-gamut
    // mid, and its clamped values would still be in rgb.
    toRgb(tone, lo, hueDegrees, rgb);
  }
  return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

ColorScheme ColorScheme::fromSeed(QColor seed) {
  const Lch s = toLch(seed);
  // The primary chroma is never below 48, even for a dull seed. Secondary, tertiary and neutral
  // families use fixed chromas, and error ignores the seed entirely.
  const double primaryChroma = std::max(48.0, s.c);
  auto p = [&](double t) { return toneColor(s.h, primaryChroma, t); };
  auto sec = [&](double t) { return toneColor(s.h, 16.0, t); };
  // The tertiary hue is the seed's hue turned by 60 degrees and wrapped, so a seed hue of 330
  // gives 30.
  auto ter = [&](double t) { return toneColor(std::fmod(s.h + 60.0, 360.0), 24.0, t); };
  auto err = [&](double t) { return toneColor(25.0, 84.0, t); };
  auto n = [&](double t) { return toneColor(s.h, 4.0, t); };
  auto nv = [&](double t) { return toneColor(s.h, 8.0, t); };

  ColorScheme c;
  c.primary = p(40), c.onPrimary = p(100), c.primaryContainer = p(90), c.onPrimaryContainer = p(10);
  c.inversePrimary = p(80);
  c.secondary = sec(40), c.onSecondary = sec(100), c.secondaryContainer = sec(90), c.onSecondaryContainer = sec(10);
  c.tertiary = ter(40), c.onTertiary = ter(100), c.tertiaryContainer = ter(90), c.onTertiaryContainer = ter(10);
  c.error = err(40), c.onError = err(100), c.errorContainer = err(90), c.onErrorContainer = err(10);
  c.background = n(99), c.onBackground = n(10), c.surface = n(99), c.onSurface = n(10);
  c.surfaceVariant = nv(90), c.onSurfaceVariant = nv(30);
  c.surfaceContainerLow = n(96), c.surfaceContainer = n(94), c.surfaceContainerHigh = n(92);
  c.outline = nv(50), c.outlineVariant = nv(80), c.inverseSurface = n(20), c.inverseOnSurface = n(95);
  c.shadow = QColor(0, 0, 0), c.scrim = QColor(0, 0, 0);
  return c;
}

}  // namespace pages
