/*
 * Reads a club document from clubs/{clubId} and writes new active clubs under store-generated
 * identifiers.
 */
#include "services/club_service.h"

#include "models/text_rules.h"

namespace services {

namespace {
const QString kClubs = QStringLiteral("clubs");
}

QCoro::Task<std::optional<models::Club>> ClubService::getClub(QString clubId) {
  const store::DocumentReference ref = m_store.collection(kClubs).doc(clubId);
  const store::DocumentSnapshot snapshot = co_await ref.get();
  // A missing document gives none rather than an empty club.
  if (!snapshot.exists()) co_return std::nullopt;
  co_return models::Club::fromMap(snapshot.id(), snapshot.data());
}

QCoro::Task<QString> ClubService::createClub(QString name, QString presidentId) {
  // doc() without an identifier gives a new reference whose id is known before the write, so the
  // club's id field matches its document.
  const store::DocumentReference ref = m_store.collection(kClubs).doc();
  models::Club club;
  club.id = ref.id();
  club.name = models::text::trimmed(name);
  club.presidentId = presidentId;
  club.createdAt = models::LocalDateTime::now();
  club.active = true;
  co_await ref.set(club.toMap());
  co_return QString(club.id);
}

}  // namespace services
