#include "app/app_setup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include "pages/components/theme.h"

namespace app {

void configureApplication() {
  // Once per process: the style cannot change after QML has loaded, and the fonts
  // are registered once.
  static bool configured = false;
  if (configured) return;
  configured = true;
  QCoreApplication::setOrganizationName(QStringLiteral("Velmaron"));
  QCoreApplication::setApplicationName(QStringLiteral("Velmaron"));
  // The program's texts are French; the toolkit's own texts stay in US English.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  pages::Theme::loadFonts();
  pages::Theme theme;
  QFont font(theme.fontFamily());
  font.setPixelSize(14);
  QGuiApplication::setFont(font);
}

void addModuleImportPath(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

bool loadRootView(QQmlApplicationEngine& engine) {
  addModuleImportPath(engine);
  engine.load(QUrl(kRootViewUrl));
  return !engine.rootObjects().isEmpty();
}

}  // namespace app
