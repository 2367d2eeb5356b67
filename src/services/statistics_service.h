#pragma once

#include <QCoroTask>
#include <QString>

#include "models/club_statistics.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Computes the club's figures from its members, attendance and journal.
class StatisticsService {
 public:
  explicit StatisticsService(store::DocumentStore store);

  // Fails when the members or the attendance cannot be read; a journal that cannot be
  // read counts as empty.
  QCoro::Task<models::ClubStatistics> getClubStatistics(QString clubId);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
