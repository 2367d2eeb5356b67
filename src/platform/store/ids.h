#pragma once

#include <QString>

namespace store {

// A new document identifier: 20 letters and digits drawn from a CSPRNG.
QString autoId();

}  // namespace store
