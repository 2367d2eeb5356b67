#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QString>

#include "platform/pdf/pdf_style.h"

namespace pdf {

// The family of the font shipped with the program (DejaVu Sans, regular and bold),
// registered on first use so that every PDF embeds it whatever the system has.
QString defaultFontFamily();

// The font of a text style, set up for resolution-independent metrics.
QFont fontFor(const TextStyle& style);

// The device that texts are measured against: 72 dots per inch, so that one device
// unit is one point.
const QPaintDevice* metricsDevice();

}  // namespace pdf
