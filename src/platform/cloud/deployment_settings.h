#pragma once

#include <QString>

namespace cloud {

// The cloud project's configuration.
struct CloudOptions {
  QString apiKey;
  QString appId;
  QString messagingSenderId;
  QString projectId;
  QString authDomain;
  QString storageBucket;
  QString measurementId;
};

// Where the club's data lives and how to reach it. Read from one JSON file in the
// program's configuration folder; without that file the embedded defaults apply.
struct DeploymentSettings {
  enum class Backend { Embedded, Cloud };

  Backend backend = Backend::Embedded;
  CloudOptions options;
  // The document store's REST endpoint (scheme and host) used by the backup.
  QString storeRestEndpoint;
  // The messaging service's click-to-chat link endpoint.
  QString messagingLinkEndpoint = QStringLiteral("https://wa.me");
  // Folder of the embedded database and of the saved session.
  QString dataFolder;
  // Sign-in refusals for an unknown address and a wrong password share one code.
  bool emailEnumerationProtection = true;
  // Failed sign-ins for one address within the window before it is throttled.
  int maxFailedSignIns = 5;
  int failedSignInWindowSeconds = 15 * 60;
  // How long a sign-in counts as recent for a password change or an account deletion.
  int recentLoginSeconds = 5 * 60;
  // Identity token lifetime.
  int idTokenLifetimeSeconds = 60 * 60;

  // Endpoint overrides for emulators (cloud back end).
  QString authEndpoint;
  QString secureTokenEndpoint;
  QString storageEndpoint;

  // <configuration folder>/<application name>/deployment.json
  static QString defaultConfigFile();
  static QString defaultDataFolder();
  // The settings of `file`, or the embedded defaults when it does not exist.
  // Throws platform::FormatException when the file cannot be read as settings.
  static DeploymentSettings load(const QString& file = defaultConfigFile());
  static DeploymentSettings embeddedDefaults(const QString& dataFolder = defaultDataFolder());

  QString databaseFile() const;
};

}  // namespace cloud
