/*
 * Finds, defaults and parses the deployment file. load starts from embeddedDefaults, so a missing
 * file means the embedded back end in the default data folder. Each key overrides a default only
 * when present with the expected JSON type; anything else keeps the default silently. Read or
 * parse failures and an unknown back end throw FormatException with messages in French.
 */
#include "platform/cloud/deployment_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "platform/core/errors.h"

namespace cloud {

QString DeploymentSettings::defaultConfigFile() {
  // One folder named after the program in the user's configuration folder
  // (~/.config/Velmaron on Linux, %LOCALAPPDATA%\Velmaron on Windows), not the
  // organisation-then-application pair that AppConfigLocation would give.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QCoreApplication::applicationName() + QStringLiteral("/deployment.json"));
}

// The path depends on the organisation and application names set on QCoreApplication before this
// is called.
QString DeploymentSettings::defaultDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

DeploymentSettings DeploymentSettings::embeddedDefaults(const QString& dataFolder) {
  DeploymentSettings s;
  s.dataFolder = dataFolder;
  s.options.projectId = QStringLiteral("velmaron-local");
  return s;
}

QString DeploymentSettings::databaseFile() const { return QDir(dataFolder).filePath(QStringLiteral("velmaron.db")); }

DeploymentSettings DeploymentSettings::load(const QString& file) {
  DeploymentSettings s = embeddedDefaults();
  QFile f(file);
  // A missing file is not an error, but a file that exists and cannot be opened is.
  if (!f.exists()) return s;
  if (!f.open(QIODevice::ReadOnly)) {
    throw platform::FormatException(QStringLiteral("Impossible de lire le fichier de déploiement %1.").arg(file));
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  // A valid JSON array or scalar at the top level is rejected too.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    throw platform::FormatException(
        QStringLiteral("Fichier de déploiement %1 invalide : %2.").arg(file, error.errorString()));
  }
  const QJsonObject root = doc.object();
  // A value of the wrong type, for example "apiKey": 123 or null, returns the fallback instead of
  // throwing.
  auto text = [](const QJsonObject& o, const char* key, const QString& fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
  };
  // Absent means embedded; the match is case-sensitive, so "Cloud" throws.
  const QString backend = text(root, "backend", QStringLiteral("embedded"));
  if (backend == u"cloud") {
    s.backend = Backend::Cloud;
  } else if (backend != u"embedded") {
    throw platform::FormatException(QStringLiteral("Back end inconnu dans %1 : %2.").arg(file, backend));
  }
  // A missing or non-object "cloud" entry reads as an empty object, so every option keeps its
  // default, projectId included.
  const QJsonObject o = root.value(QLatin1String("cloud")).toObject();
  s.options.apiKey = text(o, "apiKey", s.options.apiKey);
  s.options.appId = text(o, "appId", s.options.appId);
  s.options.messagingSenderId = text(o, "messagingSenderId", s.options.messagingSenderId);
  s.options.projectId = text(o, "projectId", s.options.projectId);
  s.options.authDomain = text(o, "authDomain", s.options.authDomain);
  s.options.storageBucket = text(o, "storageBucket", s.options.storageBucket);
  s.options.measurementId = text(o, "measurementId", s.options.measurementId);
  s.storeRestEndpoint = text(root, "storeRestEndpoint", s.storeRestEndpoint);
  s.messagingLinkEndpoint = text(root, "messagingLinkEndpoint", s.messagingLinkEndpoint);
  s.dataFolder = text(root, "dataFolder", s.dataFolder);
  s.authEndpoint = text(root, "authEndpoint", s.authEndpoint);
  s.secureTokenEndpoint = text(root, "secureTokenEndpoint", s.secureTokenEndpoint);
  s.storageEndpoint = text(root, "storageEndpoint", s.storageEndpoint);
  // The sign-in limits and token lifetime are not read from the file and keep the struct defaults.
  if (root.value(QLatin1String("emailEnumerationProtection")).isBool())
    s.emailEnumerationProtection = root.value(QLatin1String("emailEnumerationProtection")).toBool();
  return s;
}

}  // namespace cloud
