#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "models/grade_history.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// A member's promotions.
class GradeService {
 public:
  explicit GradeService(store::DocumentStore store)
      : m_store(std::move(store)) {}

  // The member's promotions, latest promotion date first.
  QCoro::Task<std::vector<models::GradeHistory>> getStudentGradeHistory(QString clubId, QString studentId);
  // Writes the promotion under its own identifier, replacing any stored there.
  QCoro::Task<void> saveGradeHistory(models::GradeHistory history);

 private:
  store::DocumentStore m_store;
};

}  // namespace services
