/*
 * Builds once per process the setup the backup benchmarks read through. It opens the large club's
 * database file, puts an embedded store and an auth client on it, and creates an account. It then
 * writes the club document naming that account as president, and the account's user document. It
 * wires a backup service to the store's REST route through an in-process HTTP client, with local
 * file storage in a temporary folder. get() builds it on first call, and the public members give
 * the benchmarks its service and storage.
 */
#pragma once

// The large club as the backup page reads it on the embedded back end: a signed-in
// president, the embedded store's REST interface over a connection of its own, and
// the backup service that reads through it.
#include <QCoroTask>
#include <QTemporaryDir>
#include <memory>

#include "large_club.h"
#include "platform/auth/embedded_auth_client.h"
#include "platform/filestorage/file_storage.h"
#include "platform/http/in_process_route.h"
#include "platform/prefs/preferences_store.h"
#include "platform/store/embedded/embedded_database.h"
#include "platform/store/embedded/embedded_rest_route.h"
#include "services/backup_rest_service.h"

namespace bench {

struct BackupReader {
  BackupReader() {
    LargeClub& club = LargeClub::get();
    database = store::embedded::EmbeddedDatabase::open(club.databaseFile());
    store = std::make_shared<store::embedded::EmbeddedStore>(database);
    auth = std::make_unique<auth::EmbeddedAuthClient>(database, auth::EmbeddedAuthConfig{});
    // Started before the account is created on it.
    auth->start();
    // Blocks until the account exists; its uid becomes the president named in the club document
    // and the key of the user document.
    const QString uid =
        QCoro::waitFor(auth->createUserWithEmailAndPassword(QStringLiteral("president@club.sn"), QStringLiteral("secret1")))
            .user->uid;
    const QString clubPath = QStringLiteral("clubs/") + club.clubId();
    // Written through the large club's own store, so the club the backup reads has a president and
    // an active user record.
    QCoro::waitFor(club.db().doc(clubPath).set({{"name", "Dojang Velmaron"}, {"presidentId", uid}, {"active", true}}));
    QCoro::waitFor(club.db().doc(QStringLiteral("users/") + uid).set(
        {{"uid", uid}, {"clubId", club.clubId()}, {"role", "president"}, {"active", true}}));
    // Preferences go to a file in the temporary folder, set before the service is built.
    prefs::PreferencesStore::setDefaultFile(folder.filePath(QStringLiteral("prefs.sqlite")));
    const QString endpoint = QStringLiteral("http://embedded-store.invalid");
    // The same route serves the in-process client that the service is handed below, together with
    // the same endpoint.
    auto route = std::make_shared<store::embedded::EmbeddedRestRoute>(store, QStringLiteral("velmaron-local"));
    // Backup files land under the folder's storage directory; the benchmarks join root() with a
    // saved location to find each file, size it and remove it.
    storage = std::make_shared<filestorage::LocalFileStorage>(folder.filePath(QStringLiteral("storage")));
    service = std::make_unique<services::BackupRestService>(
        *auth, cloud::StoreRestAccess{endpoint, QStringLiteral("velmaron-local"),
                                      std::make_shared<http::InProcessHttpClient>(endpoint, route)},
        storage);
  }

  // Function-local static, built on the first call; the benchmark's prepare step calls it, so this
  // setup is never timed.
  static BackupReader& get() {
    static BackupReader reader;
    return reader;
  }

  // Declared first, so it is destroyed last, after the service, storage and database that keep
  // files in it.
  QTemporaryDir folder;
  std::shared_ptr<store::embedded::EmbeddedDatabase> database;
  std::shared_ptr<store::embedded::EmbeddedStore> store;
  std::unique_ptr<auth::EmbeddedAuthClient> auth;
  std::shared_ptr<filestorage::LocalFileStorage> storage;
  std::unique_ptr<services::BackupRestService> service;
};

}  // namespace bench
