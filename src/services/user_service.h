#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "models/app_user.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Reads and writes officers' profiles, users/{uid}.
class UserService {
 public:
  explicit UserService(store::DocumentStore store)
      : m_store(std::move(store)) {}

  // None when the profile does not exist; a profile without a valid role fails
  // with the profile's format error.
  QCoro::Task<std::optional<models::AppUser>> getUserProfile(QString uid);
  // Replaces whatever profile is stored under the same account.
  QCoro::Task<void> createUserProfile(models::AppUser user);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
