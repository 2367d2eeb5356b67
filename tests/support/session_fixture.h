#pragma once

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/auth/embedded_auth_client.h"
#include "platform/cloud/cloud_app.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/filestorage/file_storage.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_store.h"
#include "services/session.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace testsupport {

// The embedded back end of one deployment's data folder, made without the default
// app: the database, its account client, the file storage and the store's REST
// access, and sessions over them.
class LocalBackend {
 public:
  explicit LocalBackend(cloud::DeploymentSettings settings) : m_pieces(std::make_shared<Pieces>()) {
    Pieces& p = *m_pieces;
    p.settings = std::move(settings);
    QDir().mkpath(p.settings.dataFolder);
    p.database = store::embedded::EmbeddedDatabase::open(p.settings.databaseFile());
    p.store = std::make_shared<store::embedded::EmbeddedStore>(p.database);
    p.auth = std::make_unique<auth::EmbeddedAuthClient>(p.database, cloud::embeddedAuthConfig(p.settings, true));
    p.auth->start();
    p.storage =
        std::make_shared<filestorage::LocalFileStorage>(QDir(p.settings.dataFolder).filePath(QStringLiteral("storage")));
    p.rest = cloud::embeddedStoreRest(p.store, p.settings);
  }

  store::DocumentStore store() const { return store::DocumentStore(m_pieces->store); }
  auth::AuthClient& auth() const { return *m_pieces->auth; }
  const cloud::DeploymentSettings& settings() const { return m_pieces->settings; }
  std::shared_ptr<store::embedded::EmbeddedDatabase> database() const { return m_pieces->database; }

  // Another account client on the same accounts, signed out, keeping no session.
  std::unique_ptr<auth::EmbeddedAuthClient> newAuthClient() const { return m_pieces->newAuthClient(); }

  // Separate sign-ins (an officer's account creation) opened and not closed yet.
  int openSignIns() const { return m_pieces->openSignIns; }

  // A session over this back end; with `db`, over that store instead (a store that
  // fails on purpose), and with `clock`, reading the time from it.
  std::shared_ptr<services::Session> session(std::optional<store::DocumentStore> db = std::nullopt,
                                             services::Session::Clock clock = {}) const {
    std::shared_ptr<Pieces> pieces = m_pieces;
    return std::make_shared<services::Session>(services::Session::Parts{
        .store = db ? *db : store(),
        .auth = pieces->auth.get(),
        .storage = pieces->storage,
        .rest = pieces->rest,
        .settings = pieces->settings,
        .clock = std::move(clock),
        .separateSignIn = [pieces]() { return openSignIn(pieces); },
        .owner = pieces});
  }

 private:
  struct Pieces {
    cloud::DeploymentSettings settings;
    std::shared_ptr<store::embedded::EmbeddedDatabase> database;
    std::shared_ptr<store::embedded::EmbeddedStore> store;
    std::unique_ptr<auth::EmbeddedAuthClient> auth;
    std::shared_ptr<filestorage::FileStorage> storage;
    cloud::StoreRestAccess rest;
    int openSignIns = 0;

    std::unique_ptr<auth::EmbeddedAuthClient> newAuthClient() const {
      auto client = std::make_unique<auth::EmbeddedAuthClient>(database, cloud::embeddedAuthConfig(settings, false));
      client->start();
      return client;
    }
  };

  class SignIn : public services::SeparateSignIn {
   public:
    explicit SignIn(std::shared_ptr<Pieces> pieces) : m_pieces(std::move(pieces)), m_client(m_pieces->newAuthClient()) {
      ++m_pieces->openSignIns;
    }
    ~SignIn() override {
      if (m_client) --m_pieces->openSignIns;
    }
    auth::AuthClient& auth() override { return *m_client; }
    QCoro::Task<void> close() override {
      if (!m_client) co_return;
      --m_pieces->openSignIns;
      // The client may still be delivering a state from the event loop.
      m_client.release()->deleteLater();
    }

   private:
    std::shared_ptr<Pieces> m_pieces;
    std::unique_ptr<auth::EmbeddedAuthClient> m_client;
  };

  static QCoro::Task<std::unique_ptr<services::SeparateSignIn>> openSignIn(std::shared_ptr<Pieces> pieces) {
    co_return std::make_unique<SignIn>(std::move(pieces));
  }

  std::shared_ptr<Pieces> m_pieces;
};

// A session over the embedded back end in a fresh folder per test, without the
// default app.
class SessionTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    m_settings = settings();
    m_backend = std::make_unique<LocalBackend>(m_settings);
    m_session = m_backend->session();
    waitForFirstState(m_backend->auth());
  }

  void TearDown() override {
    m_session.reset();
    m_backend.reset();
  }

  // Tests adjust the deployment settings by overriding this.
  virtual cloud::DeploymentSettings settings() { return cloud::DeploymentSettings::embeddedDefaults(path()); }

  // Lets the event loop run until `client` has published its first state.
  static void waitForFirstState(auth::AuthClient& client) {
    for (int i = 0; i < 1000 && !client.hasState(); ++i) QCoreApplication::processEvents();
  }

  // Runs the event loop until queued deliveries have happened.
  static void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  const std::shared_ptr<services::Session>& session() const { return m_session; }
  LocalBackend& localBackend() const { return *m_backend; }
  store::DocumentStore firestore() { return m_backend->store(); }
  auth::AuthClient& authClient() { return m_backend->auth(); }

  cloud::DeploymentSettings m_settings;

 private:
  std::unique_ptr<LocalBackend> m_backend;
  std::shared_ptr<services::Session> m_session;
};

}  // namespace testsupport
