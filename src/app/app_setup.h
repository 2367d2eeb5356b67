#pragma once

#include <QString>

class QQmlApplicationEngine;
class QQmlEngine;

namespace app {

// Application-wide settings of the toolkit, made once before any window: names,
// the US English locale, the Material style, Roboto and the icon font.
void configureApplication();

// Lets `engine` import the program's QML modules: each lies in the resources under its
// URI's folders (Velmaron.Finance in qrc:/Velmaron/Finance/), where Qt 6.4 does not look
// by itself. Every engine that shows the program's views needs it.
void addModuleImportPath(QQmlEngine& engine);

// Loads the root view into `engine` (with the modules' import path); false when it
// cannot be created.
bool loadRootView(QQmlApplicationEngine& engine);

inline const QString kRootViewUrl = QStringLiteral("qrc:/Velmaron/VelmaronApp.qml");

}  // namespace app
