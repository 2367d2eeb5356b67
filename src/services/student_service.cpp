#include "services/student_service.h"

#include <functional>

#include "models/text_rules.h"
#include "platform/core/off_thread.h"
#include "services/club_counter.h"

namespace services {

namespace {

store::CollectionReference students(const store::DocumentStore& db, const QString& clubId) {
  return db.collection(QStringLiteral("clubs")).doc(clubId).collection(QStringLiteral("students"));
}

}  // namespace

QString StudentService::formatStudentCode(std::int64_t number) {
  return QStringLiteral("VMR-") + QString::number(number).rightJustified(4, QLatin1Char('0'));
}

QCoro::Task<std::vector<models::Student>> StudentService::getStudents(QString clubId) {
  const store::Query query = students(m_store, clubId).orderBy(QStringLiteral("lastName"));
  std::vector<store::DocumentSnapshot> docs = co_await query.get();
  // A large club's records take a moment to decode (and their documents to free): off
  // the calling thread, which is the window's. A type error is thrown here as it was.
  std::function<std::vector<models::Student>()> decode = [docs = std::move(docs)] {
    std::vector<models::Student> result;
    result.reserve(docs.size());
    for (const store::DocumentSnapshot& doc : docs) result.push_back(models::Student::fromMap(doc.id(), doc.data()));
    return result;
  };
  co_return co_await platform::offThread(std::move(decode));
}

QCoro::Task<std::optional<models::Student>> StudentService::getStudent(QString clubId, QString studentId) {
  const store::DocumentReference ref = students(m_store, clubId).doc(studentId);
  const store::DocumentSnapshot doc = co_await ref.get();
  if (!doc.exists()) co_return std::nullopt;
  co_return models::Student::fromMap(doc.id(), doc.data());
}

QCoro::Task<QString> StudentService::createStudent(models::Student student) {
  const store::DocumentReference ref = students(m_store, student.clubId).doc();
  StudentService self = *this;
  student.id = ref.id();
  student.code = co_await self.generateStudentCode(student.clubId);
  co_await ref.set(student.toMap());
  co_return QString(student.id);
}

QCoro::Task<void> StudentService::updateStudent(models::Student student) {
  const store::DocumentReference ref = students(m_store, student.clubId).doc(student.id);
  store::Map fields = student.toMap();
  // A code is given once, at creation: a record that lost it on its way (a copy made
  // before the store answered) must not wipe the stored one.
  if (models::text::isBlank(student.code)) fields.remove(QStringLiteral("code"));
  co_await ref.update(std::move(fields));
}

QCoro::Task<QString> StudentService::generateStudentCode(QString clubId) {
  const store::DocumentReference counter = m_store.collection(QStringLiteral("clubs"))
                                               .doc(clubId)
                                               .collection(QStringLiteral("counters"))
                                               .doc(QStringLiteral("students"));
  const store::DocumentStore db = m_store;
  // A named function, not a temporary inside the co_await: GCC destroys such a
  // temporary's captures twice.
  std::function<QCoro::Task<std::int64_t>(store::Transaction&)> draw =
      [counter](store::Transaction& tx) -> QCoro::Task<std::int64_t> { co_return co_await drawNextNumber(tx, counter); };
  const std::int64_t next = co_await db.runTransaction<std::int64_t>(std::move(draw));
  co_return formatStudentCode(next);
}

}  // namespace services
