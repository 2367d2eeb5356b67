#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/store/document_store.h"

namespace testsupport {

// One back end under test: a client, and a second client on the same database that
// stands for another machine or process.
class StoreHarness {
 public:
  virtual ~StoreHarness() = default;
  virtual store::DocumentStore client() = 0;
  virtual store::DocumentStore otherClient() = 0;
};

struct StoreImplementation {
  QString name;
  // Null when the back end cannot run here; `skipReason` then says why.
  std::function<std::unique_ptr<StoreHarness>(const QString& folder)> make;
  std::function<QString()> skipReason;
};

// The back ends that this test program runs the conformance suite against.
std::vector<StoreImplementation> conformanceImplementations();

}  // namespace testsupport
