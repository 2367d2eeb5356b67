#pragma once

#include <QString>

class QQmlApplicationEngine;

namespace app {

// Application-wide settings of the toolkit, made once before any window: names,
// the US English locale, the Material style, Roboto and the icon font.
void configureApplication();

// Loads the root view into `engine`; false when it cannot be created.
bool loadRootView(QQmlApplicationEngine& engine);

inline const QString kRootViewUrl = QStringLiteral("qrc:/Velmaron/VelmaronApp.qml");

}  // namespace app
