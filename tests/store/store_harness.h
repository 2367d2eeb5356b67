#pragma once

#include <QString>
#include <functional>
#include <memory>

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
  std::function<std::unique_ptr<StoreHarness>(const QString& folder)> make;
};

}  // namespace testsupport
