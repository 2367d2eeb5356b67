#include "pages/grades/grades_page_state.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <exception>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>
#include <utility>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/components/navigator.h"
#include "pages/members/students_page_state.h"
#include "services/student_service.h"

namespace pages {

namespace grades {

using models::Student;

std::vector<Student> filterStudents(const std::vector<Student>& students, const QString& query) {
  if (query.isEmpty()) return students;
  return filterStudents(students, searchKeys(students), query);
}

std::vector<std::array<QString, 4>> searchKeys(const std::vector<Student>& students) {
  std::vector<std::array<QString, 4>> keys;
  keys.reserve(students.size());
  for (const Student& s : students) {
    keys.push_back({models::text::lowerCased(s.fullName()), models::text::lowerCased(s.code),
                    models::text::lowerCased(s.grade), models::text::lowerCased(s.kup)});
  }
  return keys;
}

std::vector<Student> filterStudents(const std::vector<Student>& students, const std::vector<std::array<QString, 4>>& keys,
                                    const QString& query) {
  if (query.isEmpty()) return students;
  std::vector<Student> out;
  for (std::size_t i = 0; i < students.size() && i < keys.size(); ++i) {
    const auto& fields = keys[i];
    if (std::any_of(fields.begin(), fields.end(), [&](const QString& field) { return field.contains(query); }))
      out.push_back(students[i]);
  }
  return out;
}

QString cardSubtitle(const Student& student) {
  return student.code + QStringLiteral(" • ") + models::gradeLabel(student.grade, student.dan) +
         QStringLiteral(" • ") + student.kup;
}

QVariantList cardRows(const std::vector<Student>& students) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(students.size()));
  for (const Student& s : students)
    rows.append(QVariantMap{{QStringLiteral("id"), s.id},
                            {QStringLiteral("title"), s.fullName()},
                            {QStringLiteral("subtitle"), cardSubtitle(s)},
                            {QStringLiteral("initial"), members::avatarInitial(s)}});
  return rows;
}

}  // namespace grades

void GradesPageState::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  Q_EMIT searchChanged();
  const QString query = members::normalizedQuery(text);
  if (query == m_query) return;
  m_query = query;
  rebuild();
}

void GradesPageState::rebuild() {
  m_rows->setStudents(grades::filterStudents(m_students, m_searchKeys, m_query));
  Q_EMIT listChanged();
}

void GradesPageState::load() { readStudents(m_club.id(), ++m_generation); }

QCoro::Task<void> GradesPageState::readStudents(QString clubId, int generation) {
  QPointer<GradesPageState> self(this);
  struct Read {
    std::vector<models::Student> students;
    std::vector<std::array<QString, 4>> keys;
  };
  std::optional<Read> read;
  std::exception_ptr failure;
  try {
    services::StudentService service = session().students();
    std::vector<models::Student> all = co_await service.getStudents(clubId);
    // A large club's members are sorted out and made searchable off the window's thread.
    QFuture<Read> preparing = QtConcurrent::run([all = std::move(all)]() mutable {
      Read r{models::activeMembers(std::move(all)), {}};
      r.keys = grades::searchKeys(r.students);
      return r;
    });
    read = co_await preparing;
  } catch (...) {
    failure = std::current_exception();
  }
  // The last read started wins; one it overtook changes nothing.
  if (!self || generation != self->m_generation) co_return;
  if (read) {
    self->m_loadError.clear();
    std::vector<models::Student> replaced = std::exchange(self->m_students, std::move(read->students));
    self->m_searchKeys = std::move(read->keys);
    self->rebuild();
    // The members the list no longer shows are freed off the window's thread too.
    static_cast<void>(QtConcurrent::run([replaced = std::move(replaced)] {}));
  } else {
    // A read that failed lists nobody and says so, rather than show an empty club.
    self->m_loadError = QStringLiteral("Impossible de charger les élèves : ") + members::errorText(failure);
    self->m_students.clear();
    self->m_searchKeys.clear();
    self->rebuild();
  }
  if (self->m_loading) {
    self->m_loading = false;
    Q_EMIT self->loadingChanged();
  }
}

void GradesPageState::openStudent(const QString& id) {
  const auto it = std::find_if(m_students.begin(), m_students.end(), [&](const models::Student& s) { return s.id == id; });
  if (it == m_students.end()) return;
  QPointer<GradesPageState> self(this);
  Navigator::instance().push(
      PageRoute(Route::GradeStudent, {{QStringLiteral("club"), QVariant::fromValue(m_club)},
                                      {QStringLiteral("student"), QVariant::fromValue(StudentValue(*it))}}),
      // Whatever the sheet did, the list shows the members as they are now stored.
      [self](const QVariant&) {
        if (self) self->load();
      });
}

}  // namespace pages
