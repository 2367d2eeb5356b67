#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "models/club.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Reads and creates clubs, clubs/{clubId}.
class ClubService {
 public:
  explicit ClubService(store::DocumentStore store)
      : m_store(std::move(store)) {}

  QCoro::Task<std::optional<models::Club>> getClub(QString clubId);
  // Writes an active club with the trimmed name, created now, under a new
  // store-generated identifier, and returns that identifier.
  QCoro::Task<QString> createClub(QString name, QString presidentId);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
