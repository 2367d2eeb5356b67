#pragma once

// The backup data map of a club read straight from a document store, shaped as the
// backup reader returns it (document entries of "id" and "data", time stamps, bytes,
// references and points as marked maps), for the export benchmark. Photos are left
// out: the large club has none.
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "platform/store/document_store.h"

namespace bench {

QCoro::Task<nlohmann::ordered_json> clubDataMap(const store::DocumentStore& db, QString clubId);

}  // namespace bench
