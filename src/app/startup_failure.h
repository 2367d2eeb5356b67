#pragma once

#include <QString>

namespace app {

// The messages of a start-up that cannot go on: what failed, where, and what the user
// can do about it. The program shows one and ends.

// The deployment settings file cannot be read; `detail` names the file and the fault.
QString settingsFailureMessage(const QString& detail);
// The embedded database `databaseFile` cannot be opened.
QString databaseFailureMessage(const QString& databaseFile, const QString& detail);
// Nothing can be written in the data folder `folder`.
QString dataFolderNotWritableMessage(const QString& folder);
// Another running program holds the data folder `folder`.
QString dataFolderInUseMessage(const QString& folder);
// The cloud back end cannot be set up.
QString backendFailureMessage(const QString& detail);
// The root view cannot be created.
QString windowFailureMessage();

}  // namespace app
