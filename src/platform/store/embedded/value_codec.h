#pragma once

#include <QByteArray>

#include "platform/store/value.h"

namespace store::embedded {

// Compact binary form of a document's fields, keeping kinds and key order exactly.
QByteArray encodeMap(const Map& map);
// Throws std::runtime_error on malformed input.
Map decodeMap(const QByteArray& bytes);

}  // namespace store::embedded
