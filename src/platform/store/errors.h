#pragma once

#include <QString>

#include "platform/core/errors.h"

namespace store {

// The document store's error codes.
namespace codes {
inline const QString notFound = QStringLiteral("not-found");
inline const QString invalidArgument = QStringLiteral("invalid-argument");
inline const QString aborted = QStringLiteral("aborted");
inline const QString alreadyExists = QStringLiteral("already-exists");
inline const QString permissionDenied = QStringLiteral("permission-denied");
inline const QString unauthenticated = QStringLiteral("unauthenticated");
inline const QString unavailable = QStringLiteral("unavailable");
inline const QString deadlineExceeded = QStringLiteral("deadline-exceeded");
inline const QString failedPrecondition = QStringLiteral("failed-precondition");
inline const QString internal = QStringLiteral("internal");
}  // namespace codes

inline const QString kServiceName = QStringLiteral("firestore");

// A store error: the user reads the French sentence of its code, while `detail`, the
// store's own technical description, stays with the error for logs.
inline platform::CloudException storeError(const QString& code, const QString& detail) {
  return platform::CloudException(kServiceName, code, platform::storeErrorMessage(code, detail), detail);
}
inline platform::CloudException invalidArgument(const QString& message) {
  return storeError(codes::invalidArgument, message);
}

}  // namespace store
