/*
 * A process-wide singleton that only relays show calls as a signal to the window's host. A
 * duration of zero or less falls back to four seconds.
 */
#include "pages/components/snackbar.h"

#include <QJSEngine>

namespace pages {

Snackbar& Snackbar::instance() {
  static Snackbar* snackbar = new Snackbar;
  return *snackbar;
}

Snackbar* Snackbar::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void Snackbar::show(const QString& text, const QColor& color, int durationMs) {
  Q_EMIT messageShown(text, color, durationMs > 0 ? durationMs : kDefaultDurationMs);
}

}  // namespace pages
