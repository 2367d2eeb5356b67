/*
 * Reads and writes profiles stored under users/{uid} in the document store. A read of a missing
 * profile yields an empty optional. A write replaces the whole document with the profile's map.
 */
#include "services/user_service.h"

namespace services {

namespace {
const QString kUsers = QStringLiteral("users");
}

QCoro::Task<std::optional<models::AppUser>> UserService::getUserProfile(QString uid) {
  const store::DocumentReference ref = m_store.collection(kUsers).doc(uid);
  const store::DocumentSnapshot snapshot = co_await ref.get();
  // A missing document gives no profile instead of an error; parsing happens only for existing
  // documents.
  if (!snapshot.exists()) co_return std::nullopt;
  co_return models::AppUser::fromMap(snapshot.data());
}

QCoro::Task<void> UserService::createUserProfile(models::AppUser user) {
  const store::DocumentReference ref = m_store.collection(kUsers).doc(user.uid);
  // The document id is the profile's uid, so writing twice for the same uid overwrites the earlier
  // profile.
  co_await ref.set(user.toMap());
}

}  // namespace services
