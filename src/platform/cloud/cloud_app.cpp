/*
 * Builds the process's cloud apps and the deployment-wide services they share. A Platform is made
 * once, by initializeDefault, and owns the HTTP client, document store, file storage and REST
 * access for either the cloud back end or the embedded database. Each CloudApp keeps a shared
 * pointer to that Platform plus its own auth client from makeAuthClient. A function-local registry
 * maps app names to owned raw pointers, and initializeApp needs the default app first because it
 * borrows its Platform. On the cloud back end, the store and file storage ask a TokenSource for
 * tokens, so their requests carry the default app's account.
 */
#include "platform/cloud/cloud_app.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPointer>

#include "platform/auth/embedded_auth_client.h"
#include "platform/cloud/data_folder_lock.h"
#include "platform/auth/identity_toolkit_auth_client.h"
#include "platform/filestorage/file_storage.h"
#include "platform/http/http_client.h"
#include "platform/store/firestore/firestore_backend.h"
#include "platform/http/in_process_route.h"
#include "platform/store/embedded/embedded_rest_route.h"
#include "platform/store/embedded/embedded_store.h"

namespace cloud {

namespace {

// Fallbacks used whenever the matching DeploymentSettings override is an empty string.
const QString kFirestoreEndpoint = QStringLiteral("https://firestore.googleapis.com");
const QString kIdentityToolkitEndpoint = QStringLiteral("https://identitytoolkit.googleapis.com");
const QString kSecureTokenEndpoint = QStringLiteral("https://securetoken.googleapis.com");
const QString kStorageEndpoint = QStringLiteral("https://firebasestorage.googleapis.com");
// The embedded store's REST interface answers in-process at this address (a name that
// never resolves, should a request ever leave the program).
const QString kEmbeddedRestEndpoint = QStringLiteral("http://embedded-store.invalid");
// Project id for the embedded REST paths when the settings name none.
const QString kEmbeddedProjectId = QStringLiteral("velmaron-local");

// The account whose identity token the shared store sends: the default app's.
struct TokenSource {
  // QPointer is cleared when the auth client is destroyed, so a deleted client is never called
  // through it.
  QPointer<auth::AuthClient> client;
};

// Yields std::nullopt once the default app's auth client is gone; otherwise forwards to its
// getIdToken.
QCoro::Task<std::optional<QString>> tokenOf(std::shared_ptr<TokenSource> source, bool forceRefresh) {
  if (!source->client) co_return std::nullopt;
  co_return co_await source->client->getIdToken(forceRefresh);
}

}  // namespace

// Only the default app passes keepSession, so only its embedded client gets a session file; the
// throttling, enumeration and token-lifetime limits are copied for every client.
auth::EmbeddedAuthConfig embeddedAuthConfig(const DeploymentSettings& settings, bool keepSession) {
  auth::EmbeddedAuthConfig config;
  if (keepSession) config.sessionFile = QDir(settings.dataFolder).filePath(QStringLiteral("session.key"));
  config.emailEnumerationProtection = settings.emailEnumerationProtection;
  config.maxFailedSignIns = settings.maxFailedSignIns;
  config.failedSignInWindowSeconds = settings.failedSignInWindowSeconds;
  config.recentLoginSeconds = settings.recentLoginSeconds;
  config.idTokenLifetimeSeconds = settings.idTokenLifetimeSeconds;
  return config;
}

StoreRestAccess embeddedStoreRest(std::shared_ptr<store::embedded::EmbeddedStore> store,
                                  const DeploymentSettings& settings) {
  // An empty projectId in the settings falls back to kEmbeddedProjectId, so the REST paths always
  // carry a project.
  const QString projectId = settings.options.projectId.isEmpty() ? kEmbeddedProjectId : settings.options.projectId;
  auto route = std::make_shared<store::embedded::EmbeddedRestRoute>(std::move(store), projectId);
  // The in-process client and the returned endpoint use the same address, so requests built from
  // this StoreRestAccess reach the route and not the network.
  return {kEmbeddedRestEndpoint, projectId, std::make_shared<http::InProcessHttpClient>(kEmbeddedRestEndpoint, route)};
}

// What every app of one deployment shares: the settings, the store and, on the
// embedded back end, the database.
class Platform {
 public:
  explicit Platform(DeploymentSettings settings) : m_settings(std::move(settings)) {
    // The data folder holds the database, the saved session and the preferences:
    // the user's alone, also when an older run left it open to others.
    QDir().mkpath(m_settings.dataFolder);
    // Reapplied on every start, so a folder that an earlier run left open to others is tightened
    // again.
    QFile::setPermissions(m_settings.dataFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The cloud branch returns early, so no lock is taken and m_database stays null;
    // embeddedDatabase() then returns nullptr.
    if (m_settings.backend == DeploymentSettings::Backend::Cloud) {
      m_http = std::make_shared<http::NetworkHttpClient>();
      store::firestore::FirestoreConfig config;
      config.endpoint = m_settings.storeRestEndpoint.isEmpty() ? kFirestoreEndpoint : m_settings.storeRestEndpoint;
      config.projectId = m_settings.options.projectId;
      m_rest = {config.endpoint, config.projectId, m_http};
      // The lambdas capture the shared TokenSource, not this, so they keep it alive even if they
      // outlive the Platform.
      auto source = m_tokens;
      config.tokens = [source](bool forceRefresh) { return tokenOf(source, forceRefresh); };
      m_store = std::make_shared<store::firestore::FirestoreBackend>(config, m_http);
      filestorage::FirebaseStorageConfig files;
      files.endpoint = m_settings.storageEndpoint.isEmpty() ? kStorageEndpoint : m_settings.storageEndpoint;
      files.bucket = m_settings.options.storageBucket;
      // File storage never forces a refresh; the store's callback passes its forceRefresh through.
      files.tokens = [source] { return tokenOf(source, false); };
      m_fileStorage = std::make_shared<filestorage::FirebaseStorageClient>(files, m_http);
      return;
    }
    // One program at a time on the embedded database; the cloud keeps its own order.
    m_lock = std::make_unique<DataFolderLock>(m_settings.dataFolder);
    m_database = store::embedded::EmbeddedDatabase::open(m_settings.databaseFile());
    auto embedded = std::make_shared<store::embedded::EmbeddedStore>(m_database);
    m_store = embedded;
    m_rest = embeddedStoreRest(embedded, m_settings);
    m_fileStorage =
        std::make_shared<filestorage::LocalFileStorage>(QDir(m_settings.dataFolder).filePath(QStringLiteral("storage")));
  }

  // Makes a started auth client for one app; the caller takes ownership.
  std::unique_ptr<auth::AuthClient> makeAuthClient(const QString& appName) {
    // Only the default app keeps its session between runs.
    const bool isDefault = appName == CloudApp::kDefaultName;
    if (m_settings.backend == DeploymentSettings::Backend::Cloud) {
      auth::IdentityToolkitConfig config;
      config.apiKey = m_settings.options.apiKey;
      config.authEndpoint = m_settings.authEndpoint.isEmpty() ? kIdentityToolkitEndpoint : m_settings.authEndpoint;
      config.secureTokenEndpoint =
          m_settings.secureTokenEndpoint.isEmpty() ? kSecureTokenEndpoint : m_settings.secureTokenEndpoint;
      if (isDefault) config.sessionFile = QDir(m_settings.dataFolder).filePath(QStringLiteral("cloud-session.json"));
      auto client = std::make_unique<auth::IdentityToolkitAuthClient>(config, m_http);
      client->start();
      // Only the default app's client becomes the token source, so named apps' sign-ins never
      // change the account the store and file storage use.
      if (isDefault) m_tokens->client = client.get();
      return client;
    }
    // Embedded clients work directly on the shared database and never use m_http, which stays null
    // on this back end.
    auto client = std::make_unique<auth::EmbeddedAuthClient>(m_database, embeddedAuthConfig(m_settings, isDefault));
    client->start();
    return client;
  }

  const DeploymentSettings& settings() const { return m_settings; }
  std::shared_ptr<store::StoreBackend> store() const { return m_store; }
  std::shared_ptr<store::embedded::EmbeddedDatabase> database() const { return m_database; }
  std::shared_ptr<http::HttpClient> http() const { return m_http; }
  std::shared_ptr<filestorage::FileStorage> fileStorage() const { return m_fileStorage; }
  const StoreRestAccess& rest() const { return m_rest; }

 private:
  DeploymentSettings m_settings;
  // Created at member initialisation, so it exists before the constructor body captures it.
  std::shared_ptr<TokenSource> m_tokens = std::make_shared<TokenSource>();
  std::shared_ptr<http::HttpClient> m_http;
  // Held for as long as the database below is open.
  std::unique_ptr<DataFolderLock> m_lock;
  // Declared after m_lock, so it is destroyed first: the database closes before the folder lock is
  // released.
  std::shared_ptr<store::embedded::EmbeddedDatabase> m_database;
  std::shared_ptr<store::StoreBackend> m_store;
  std::shared_ptr<filestorage::FileStorage> m_fileStorage;
  StoreRestAccess m_rest;
};

namespace {

// Function-local static, created on first use; entries are owning pointers, freed by shutdownAll
// or deleteApp.
QMap<QString, CloudApp*>& registry() {
  static QMap<QString, CloudApp*> apps;
  return apps;
}

}  // namespace

CloudApp::CloudApp(QString name, std::shared_ptr<Platform> platform, std::unique_ptr<auth::AuthClient> auth)
    : m_name(std::move(name)), m_platform(std::move(platform)), m_auth(std::move(auth)) {}

CloudApp::~CloudApp() = default;

QCoro::Task<CloudApp*> CloudApp::initializeDefault(DeploymentSettings settings) {
  if (registry().contains(kDefaultName)) {
    throw platform::StateError(QStringLiteral("The default app has already been initialised."));
  }
  // If the Platform constructor throws (folder lock, database), nothing is registered and a later
  // call can try again.
  auto shared = std::make_shared<Platform>(std::move(settings));
  auto* app = new CloudApp(kDefaultName, shared, shared->makeAuthClient(kDefaultName));
  registry().insert(kDefaultName, app);
  co_return app;
}

// instance() throws StateError when there is no default app; a named app shares the default's
// Platform and gets a client without a saved session.
QCoro::Task<CloudApp*> CloudApp::initializeApp(QString name) {
  if (name.isEmpty() || name == kDefaultName)
    throw platform::StateError(QStringLiteral("A named app needs a name of its own."));
  if (registry().contains(name))
    throw platform::StateError(QStringLiteral("An app named \"%1\" already exists.").arg(name));
  CloudApp& defaultApp = instance();
  auto* app = new CloudApp(name, defaultApp.m_platform, defaultApp.m_platform->makeAuthClient(name));
  registry().insert(name, app);
  co_return app;
}

bool CloudApp::hasDefault() { return registry().contains(kDefaultName); }

CloudApp& CloudApp::instance() {
  CloudApp* app = registry().value(kDefaultName);
  if (!app) throw platform::StateError(QStringLiteral("No cloud app has been initialised."));
  return *app;
}

// Returns nullptr for an unknown name, since QMap::value then yields a default-constructed
// pointer.
CloudApp* CloudApp::app(const QString& name) { return registry().value(name); }

// In QMap key order, which is sorted, not creation order.
QStringList CloudApp::appNames() { return registry().keys(); }

void CloudApp::shutdownAll() {
  // Named apps first: they share the default app's platform.
  const QStringList names = registry().keys();
  for (const QString& name : names) {
    if (name != kDefaultName) delete registry().take(name);
  }
  // With no default app, take() returns nullptr and the delete does nothing; the Platform goes
  // when its last shared owner does.
  delete registry().take(kDefaultName);
}

QCoro::Task<void> CloudApp::deleteApp() {
  if (m_name == kDefaultName) throw platform::StateError(QStringLiteral("The default app cannot be deleted."));
  // Removed from the registry first, so app() and appNames() no longer show it.
  registry().remove(m_name);
  // The auth client may still be delivering a state from the event loop.
  m_auth.release()->deleteLater();
  delete this;
  co_return;
}

const DeploymentSettings& CloudApp::settings() const { return m_platform->settings(); }

// Each call wraps the same shared backend in a new DocumentStore.
store::DocumentStore CloudApp::firestore() const { return store::DocumentStore(m_platform->store()); }

std::shared_ptr<filestorage::FileStorage> CloudApp::storage() const { return m_platform->fileStorage(); }

StoreRestAccess CloudApp::storeRest() const { return m_platform->rest(); }

std::shared_ptr<store::embedded::EmbeddedDatabase> CloudApp::embeddedDatabase() const { return m_platform->database(); }

}  // namespace cloud
