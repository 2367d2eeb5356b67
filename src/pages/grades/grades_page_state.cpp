/*
 * Lists a club's active members as searchable cards. Members are read, narrowed to active ones and
 * given four lowercase search keys off the window's thread; the keys stay aligned by position with
 * the members held by m_rows, and a query only picks positions among them. Each load bumps a
 * generation so the latest wins, and replaced data is destroyed on a pool thread. Opening a member
 * pushes the grade sheet, and its return reloads the list.
 */
#include "pages/grades/grades_page_state.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/components/navigator.h"
#include "pages/members/students_page_state.h"
#include "platform/core/off_thread.h"
#include "services/student_service.h"

namespace pages {

namespace grades {

using models::Student;

std::vector<Student> filterStudents(const std::vector<Student>& students, const QString& query) {
  // An empty query returns a copy of every member without building keys.
  if (query.isEmpty()) return students;
  return filterStudents(students, searchKeys(students), query);
}

// Keys at position i belong to students[i]: full name, code, grade and KUP, each lowercased.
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
  for (int at : matchingPositions(keys, query))
    if (static_cast<std::size_t>(at) < students.size()) out.push_back(students[static_cast<std::size_t>(at)]);
  return out;
}

std::vector<int> matchingPositions(const std::vector<std::array<QString, 4>>& keys, const QString& query) {
  std::vector<int> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto& fields = keys[i];
    // A match is a case-sensitive substring of any of the four keys; an empty query keeps every
    // position. Positions come out in ascending order.
    if (query.isEmpty() ||
        std::any_of(fields.begin(), fields.end(), [&](const QString& field) { return field.contains(query); }))
      out.push_back(static_cast<int>(i));
  }
  return out;
}

// Code, grade label and KUP joined by " • "; an empty KUP leaves a trailing separator.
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
  // searchChanged follows every edit of the text, but the list is filtered again only when the
  // normalized query changes.
  m_searchText = text;
  Q_EMIT searchChanged();
  const QString query = members::normalizedQuery(text);
  if (query == m_query) return;
  m_query = query;
  rebuild();
}

void GradesPageState::rebuild() {
  // The cards that still match stay where they are.
  m_rows->show(grades::matchingPositions(m_searchKeys, m_query));
  Q_EMIT listChanged();
}

void GradesPageState::load() { readStudents(m_club.id(), ++m_generation); }

QCoro::Task<void> GradesPageState::readStudents(QString clubId, int generation) {
  QPointer<GradesPageState> self(this);
  // Members and their keys travel together, so both are swapped in at once.
  struct Read {
    std::vector<models::Student> students;
    std::vector<std::array<QString, 4>> keys;
  };
  std::optional<Read> read;
  std::exception_ptr failure;
  try {
    services::StudentService service = session().students();
    std::vector<models::Student> all = co_await service.getStudents(clubId);
    // A large club's members are sorted out and made searchable off the window's
    // thread, and moved back, not copied out of a future.
    std::function<Read()> preparing = [all = std::move(all)]() mutable {
      Read r{models::activeMembers(std::move(all)), {}};
      r.keys = grades::searchKeys(r.students);
      return r;
    };
    read = co_await platform::offThread(std::move(preparing));
  } catch (...) {
    failure = std::current_exception();
  }
  // The last read started wins; one it overtook changes nothing.
  if (!self || generation != self->m_generation) co_return;
  std::vector<models::Student> replaced;
  std::vector<std::array<QString, 4>> replacedKeys;
  if (read) {
    self->m_loadError.clear();
    // The old keys, and the members that reset returns, are kept aside rather than destroyed here.
    replacedKeys = std::exchange(self->m_searchKeys, std::move(read->keys));
    // The current query is applied to the new keys, so an active search survives a reload.
    replaced = self->m_rows->reset(std::move(read->students),
                                   grades::matchingPositions(self->m_searchKeys, self->m_query));
  } else {
    // A read that failed lists nobody and says so, rather than show an empty club.
    self->m_loadError = QStringLiteral("Impossible de charger les élèves : ") + members::errorText(failure);
    replacedKeys = std::exchange(self->m_searchKeys, {});
    replaced = self->m_rows->reset({}, {});
  }
  Q_EMIT self->listChanged();
  // The members the list no longer shows are freed off the window's thread too.
  static_cast<void>(QtConcurrent::run([a = std::move(replaced), b = std::move(replacedKeys)] {}));
  // Loading turns false once, after the first read that completes.
  if (self->m_loading) {
    self->m_loading = false;
    Q_EMIT self->loadingChanged();
  }
}

void GradesPageState::openStudent(const QString& id) {
  const std::vector<models::Student>& members = m_rows->members();
  const auto it = std::find_if(members.begin(), members.end(), [&](const models::Student& s) { return s.id == id; });
  // An id no longer among the loaded members does nothing.
  if (it == members.end()) return;
  // The sheet may return after this page is gone; the QPointer then makes the reload a no-op.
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
