#include "pages/grades/grades_page_state.h"

#include <QPointer>
#include <exception>
#include <algorithm>
#include <optional>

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
  std::vector<Student> out;
  for (const Student& s : students) {
    const QString fields[] = {s.fullName(), s.code, s.grade, s.kup};
    for (const QString& field : fields) {
      if (models::text::lowerCased(field).contains(query)) {
        out.push_back(s);
        break;
      }
    }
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
  m_listed = grades::filterStudents(m_students, m_query);
  m_rows = grades::cardRows(m_listed);
  Q_EMIT listChanged();
}

void GradesPageState::load() { readStudents(m_club.id(), ++m_generation); }

QCoro::Task<void> GradesPageState::readStudents(QString clubId, int generation) {
  QPointer<GradesPageState> self(this);
  std::optional<std::vector<models::Student>> students;
  std::exception_ptr failure;
  try {
    services::StudentService service;
    students = models::activeMembers(co_await service.getStudents(clubId));
  } catch (...) {
    failure = std::current_exception();
  }
  // The last read started wins; one it overtook changes nothing.
  if (!self || generation != self->m_generation) co_return;
  if (students) {
    self->m_loadError.clear();
    self->m_students = std::move(*students);
    self->rebuild();
  } else {
    // A read that failed lists nobody and says so, rather than show an empty club.
    self->m_loadError = QStringLiteral("Impossible de charger les élèves : ") + members::errorText(failure);
    self->m_students.clear();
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
      PageRoute::orPlaceholder(QStringLiteral("GradeStudentPage"),
                               {{QStringLiteral("club"), QVariant::fromValue(m_club)},
                                {QStringLiteral("student"), QVariant::fromValue(StudentValue(*it))}},
                               QStringLiteral("Fiche de grade")),
      // Whatever the sheet did, the list shows the members as they are now stored.
      [self](const QVariant&) {
        if (self) self->load();
      });
}

}  // namespace pages
