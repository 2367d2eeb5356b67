#pragma once

#include <QString>
#include <optional>

#include "platform/store/value.h"

namespace models::write {

// An optional text as stored: the text, or null when absent (the key is always written).
inline store::Value optionalText(const std::optional<QString>& value) {
  return value ? store::Value(*value) : store::Value();
}

}  // namespace models::write
