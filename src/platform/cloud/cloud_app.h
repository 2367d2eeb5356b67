#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/auth/auth_client.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/store/document_store.h"

namespace store::embedded {
class EmbeddedDatabase;
class EmbeddedStore;
}

namespace auth {
struct EmbeddedAuthConfig;
}

namespace filestorage {
class FileStorage;
}

namespace http {
class HttpClient;
}

namespace cloud {

class Platform;

// How the backup reaches the document store's REST interface: the cloud's over the
// network, or the embedded store's own, served in-process in the same paths.
struct StoreRestAccess {
  // Scheme and host.
  QString endpoint;
  QString projectId;
  std::shared_ptr<http::HttpClient> http;
};

// The settings of an embedded account client of `settings`' deployment; `keepSession`
// for the one whose sign-in outlasts the run (the default app's).
auth::EmbeddedAuthConfig embeddedAuthConfig(const DeploymentSettings& settings, bool keepSession);
// The embedded store's REST interface, answered in-process.
StoreRestAccess embeddedStoreRest(std::shared_ptr<store::embedded::EmbeddedStore> store,
                                  const DeploymentSettings& settings);

// A cloud app: the default one, made at start-up, and named instances made for a
// while (an officer's account creation). Each has its own authentication client,
// whose sign-ins never reach another's; all share one document store.
class CloudApp {
 public:
  static inline const QString kDefaultName = QStringLiteral("[DEFAULT]");

  // Makes the default app from `settings` and waits until it is ready. Throws when
  // one exists already.
  static QCoro::Task<CloudApp*> initializeDefault(DeploymentSettings settings);
  // Makes a named app with the default app's settings.
  static QCoro::Task<CloudApp*> initializeApp(QString name);
  static bool hasDefault();
  // The default app; throws StateError before initializeDefault.
  static CloudApp& instance();
  static CloudApp* app(const QString& name);
  static QStringList appNames();
  // Deletes every app (tests, shutdown).
  static void shutdownAll();

  // Removes this app (not the default one); the object is gone afterwards.
  QCoro::Task<void> deleteApp();

  const QString& name() const { return m_name; }
  const DeploymentSettings& settings() const;
  auth::AuthClient& auth() const { return *m_auth; }
  store::DocumentStore firestore() const;
  // The cloud file storage of the deployment's bucket, signed in as the default
  // app's account; on the embedded back end, a folder of the data folder.
  std::shared_ptr<filestorage::FileStorage> storage() const;
  StoreRestAccess storeRest() const;
  // The embedded database, or nullptr on the cloud back end.
  std::shared_ptr<store::embedded::EmbeddedDatabase> embeddedDatabase() const;

  ~CloudApp();

 private:
  CloudApp(QString name, std::shared_ptr<Platform> platform, std::unique_ptr<auth::AuthClient> auth);

  QString m_name;
  std::shared_ptr<Platform> m_platform;
  std::unique_ptr<auth::AuthClient> m_auth;
};

}  // namespace cloud
