/*
 * Reads and writes a member's promotion records under clubs/<club>/grade_history. Reading filters
 * on studentId and sorts by date, newest first. Saving writes one record under its own identifier.
 */
#include "services/grade_service.h"

#include <algorithm>

namespace services {

namespace {

store::CollectionReference gradeHistory(const store::DocumentStore& db, const QString& clubId) {
  return db.collection(QStringLiteral("clubs")).doc(clubId).collection(QStringLiteral("grade_history"));
}

}  // namespace

QCoro::Task<std::vector<models::GradeHistory>> GradeService::getStudentGradeHistory(QString clubId,
                                                                                    QString studentId) {
  const store::Query query = gradeHistory(m_store, clubId).whereEqualTo(QStringLiteral("studentId"), studentId);
  const std::vector<store::DocumentSnapshot> docs = co_await query.get();
  std::vector<models::GradeHistory> result;
  result.reserve(docs.size());
  for (const store::DocumentSnapshot& doc : docs) result.push_back(models::GradeHistory::fromMap(doc.id(), doc.data()));
  // stable_sort keeps promotions with equal dates in the order the query returned them.
  std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  co_return result;
}

QCoro::Task<void> GradeService::saveGradeHistory(models::GradeHistory history) {
  // The path is built from history.clubId, so a record goes to the club it names.
  const store::DocumentReference ref = gradeHistory(m_store, history.clubId).doc(history.id);
  co_await ref.set(history.toMap());
}

}  // namespace services
