#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pages {

// Transient messages at the bottom of the window. The host lives at window level,
// so a message outlives the page that raised it and shows above modal dialogs.
class Snackbar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static constexpr int kDefaultDurationMs = 4000;

  static Snackbar& instance();
  static Snackbar* create(QQmlEngine*, QJSEngine*);

  // An invalid colour leaves the host's default.
  Q_INVOKABLE void show(const QString& text, const QColor& color = QColor(), int durationMs = kDefaultDurationMs);

 Q_SIGNALS:
  void messageShown(const QString& text, const QColor& color, int durationMs);

 private:
  Snackbar() = default;
};

}  // namespace pages
