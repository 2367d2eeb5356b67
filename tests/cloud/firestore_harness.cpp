/*
 * Gives the store conformance suite an implementation backed by the Firestore emulator. Each
 * harness gets a fresh project id and two independent backends on that project, both using a fixed
 * token. The factory starts the emulator on first use and returns no harness when it cannot run,
 * leaving the suite to report skipReason.
 */
#include "emulators.h"
#include "platform/http/http_client.h"
#include "platform/store/firestore/firestore_backend.h"
#include "store/store_harness.h"

namespace testsupport {

namespace {

// The emulator lets the token "owner" past the security rules.
QCoro::Task<std::optional<QString>> ownerToken(bool) { co_return QStringLiteral("owner"); }

std::shared_ptr<store::StoreBackend> makeBackend(const QString& projectId) {
  store::firestore::FirestoreConfig config;
  config.endpoint = firestoreEmulator().endpoint();
  config.projectId = projectId;
  config.deadline = std::chrono::seconds(20);
  config.tokens = ownerToken;
  return std::make_shared<store::firestore::FirestoreBackend>(config, std::make_shared<http::NetworkHttpClient>());
}

class FirestoreHarness : public StoreHarness {
 public:
  // Each test gets a project of its own; two clients stand for two machines.
  FirestoreHarness() : m_projectId(freshProjectId(QStringLiteral("conformance"))) {
    m_first = makeBackend(m_projectId);
    // Separate backend objects on the same project, so one client's writes reach the other only
    // through the emulator.
    m_second = makeBackend(m_projectId);
  }
  store::DocumentStore client() override { return store::DocumentStore(m_first); }
  store::DocumentStore otherClient() override { return store::DocumentStore(m_second); }

 private:
  QString m_projectId;
  std::shared_ptr<store::StoreBackend> m_first, m_second;
};

}  // namespace

std::vector<StoreImplementation> conformanceImplementations() {
  StoreImplementation emulator;
  emulator.name = QStringLiteral("FirestoreEmulator");
  emulator.make = [](const QString&) -> std::unique_ptr<StoreHarness> {
    // A null harness means the emulator is unavailable. skipReason then says why, or is empty if
    // the failure was already reported.
    if (!firestoreEmulator().ensureRunning()) return nullptr;
    return std::make_unique<FirestoreHarness>();
  };
  emulator.skipReason = [] { return firestoreEmulator().skipReason(); };
  return {emulator};
}

}  // namespace testsupport
