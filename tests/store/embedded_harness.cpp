/*
 * Gives the conformance tests an embedded-store harness. Each harness opens the same database file
 * in its folder twice, so client and otherClient reach the same data through separate connections.
 * conformanceImplementations lists this engine as its only entry.
 */
#include "platform/store/embedded/embedded_store.h"
#include "store_harness.h"

namespace testsupport {

namespace {

class EmbeddedHarness : public StoreHarness {
 public:
  explicit EmbeddedHarness(const QString& folder) : m_file(folder + QStringLiteral("/store.db")) {
    m_first = std::make_shared<store::embedded::EmbeddedStore>(store::embedded::EmbeddedDatabase::open(m_file));
    // A second SQLite connection behaves as a second process would.
    m_second = std::make_shared<store::embedded::EmbeddedStore>(store::embedded::EmbeddedDatabase::open(m_file));
  }
  store::DocumentStore client() override { return store::DocumentStore(m_first); }
  store::DocumentStore otherClient() override { return store::DocumentStore(m_second); }

 private:
  QString m_file;
  // Both backends are held shared, so each DocumentStore handed out works on the same connection
  // as the others for that client.
  std::shared_ptr<store::StoreBackend> m_first, m_second;
};

}  // namespace

StoreImplementation embeddedImplementation() {
  return {QStringLiteral("Embedded"), [](const QString& folder) { return std::make_unique<EmbeddedHarness>(folder); }, {}};
}

std::vector<StoreImplementation> conformanceImplementations() { return {embeddedImplementation()}; }

}  // namespace testsupport
