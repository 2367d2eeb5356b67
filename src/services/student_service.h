#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "models/student.h"
#include "platform/cloud/cloud_app.h"
#include "platform/store/document_store.h"

namespace services {

// Lists, reads, creates and updates the members of a club, and numbers new ones.
class StudentService {
 public:
  explicit StudentService(store::DocumentStore store)
      : m_store(std::move(store)) {}

  // Every member, active or not, by stored last name as the store orders texts.
  QCoro::Task<std::vector<models::Student>> getStudents(QString clubId);
  QCoro::Task<std::optional<models::Student>> getStudent(QString clubId, QString studentId);
  // Writes the member under a new store-generated identifier with the next member
  // code (the record's own `id` and `code` are ignored) and returns the identifier.
  QCoro::Task<QString> createStudent(models::Student student);
  // Replaces the member's stored keys; fails with not-found when the member is gone.
  // A blank code leaves the stored code as it is.
  QCoro::Task<void> updateStudent(models::Student student);

  // "VMR-" and the number, at least four digits.
  static QString formatStudentCode(std::int64_t number);

 private:
  // Draws the club's next member number in a transaction and returns its code.
  QCoro::Task<QString> generateStudentCode(QString clubId);

  store::DocumentStore m_store;
};

}  // namespace services
