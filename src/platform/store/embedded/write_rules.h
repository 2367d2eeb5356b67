#pragma once

#include <optional>

#include "platform/store/store_types.h"

namespace store::embedded {

// The document that results from applying `write` over `existing` (none when the
// document does not exist) at the time `now`, which replaces server-timestamp
// sentinels. Throws not-found for an update of a missing document; returns none
// for a delete.
std::optional<Map> applyWrite(const Write& write, const std::optional<Map>& existing, const Timestamp& now);

}  // namespace store::embedded
