/*
 * Implements the members page: free helpers that search, group and label members, and the state
 * object behind the list. load bumps a generation counter and starts readStudents. If that read is
 * still the latest when it finishes, it stores the members or the failure and calls rebuild.
 * rebuild resets the row model over m_students with the current query, while a change of the
 * normalized query only refilters the model. Print and PDF actions take the model's listed
 * members, and the form and messaging actions push routes on the navigator.
 */
#include "pages/members/students_page_state.h"

#include <QPointer>
#include <algorithm>
#include <map>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "platform/core/errors.h"
#include "services/student_pdf_service.h"
#include "services/student_service.h"

namespace pages {

namespace members {

using models::Student;

// Example: "  DUPont " becomes "dupont". The search keys are lowered too, so matching ignores
// case.
QString normalizedQuery(const QString& text) { return models::text::lowerCased(models::text::trimmed(text)); }

namespace {

// The texts a search looks through.
SearchKeys searchedTexts(const Student& s) {
  // The header fixes SearchKeys at 21 entries, one per text here. Adding a text here needs that
  // size raised; a shorter list would leave empty texts, which match no non-empty query.
  return {s.id,
          s.code,
          s.firstName,
          s.lastName,
          s.fullName(),
          s.gender,
          s.phone,
          s.address,
          s.fatherName,
          s.motherName,
          s.guardianName,
          s.guardianPhone,
          s.grade,
          s.kup,
          s.dan.value_or(QString()),
          s.emergencyContact1Name,
          s.emergencyContact1Relation,
          s.emergencyContact1Phone,
          s.emergencyContact2Name,
          s.emergencyContact2Relation,
          s.emergencyContact2Phone};
}

}  // namespace

SearchKeys searchKeys(const Student& s) {
  SearchKeys keys = searchedTexts(s);
  for (QString& key : keys) key = models::text::lowerCased(key);
  return keys;
}

// A plain substring test: the query "dup" matches the key "dupont". The query must already be
// lowered, as normalizedQuery does, because the keys are.
bool matches(const SearchKeys& keys, const QString& query) {
  for (const QString& key : keys)
    if (key.contains(query)) return true;
  return false;
}

std::vector<Student> filterStudents(const std::vector<Student>& students, const QString& query) {
  // An empty query returns a full copy. Unlike the row model, this lowers the texts on every call,
  // and the caller must pass a normalized query.
  if (query.isEmpty()) return students;
  std::vector<Student> out;
  for (const Student& s : students)
    if (std::ranges::any_of(searchedTexts(s),
                            [&](const QString& text) { return models::text::lowerCased(text).contains(query); }))
      out.push_back(s);
  return out;
}

QString gradeLabelOf(const Student& student) {
  const QString grade = models::text::trimmed(student.grade);
  return grade.isEmpty() ? QStringLiteral("Grade non renseigné") : grade;
}

std::vector<IndexSection> groupIndices(const std::vector<Student>& students, const QDate& today) {
  std::vector<QString> labels;
  std::map<QString, std::vector<std::size_t>> byLabel;
  for (std::size_t i = 0; i < students.size(); ++i) {
    const QString label = gradeLabelOf(students[i]);
    // try_emplace adds a label only the first time it appears, so labels holds each distinct label
    // once and byLabel collects positions in read order. Example: grades "Jaune", "" and " Jaune "
    // give "Jaune" with positions 0 and 2, and "Grade non renseigné" with position 1.
    auto [it, added] = byLabel.try_emplace(label);
    if (added) labels.push_back(label);
    it->second.push_back(i);
  }
  std::sort(labels.begin(), labels.end(),
            [](const QString& a, const QString& b) { return models::compareGradeLabels(a, b) < 0; });
  // Members by lower-cased full name, as models::sortMembers orders them; each name
  // lowered once rather than at every comparison.
  std::vector<QString> names;
  names.reserve(students.size());
  for (const Student& s : students) names.push_back(models::text::lowerCased(s.fullName()));
  const auto byName = [&](std::vector<std::size_t>& block) {
    // stable_sort keeps members whose lowered names are equal in their read order.
    std::stable_sort(block.begin(), block.end(), [&](std::size_t x, std::size_t y) {
      return QString::compare(names[x], names[y], Qt::CaseSensitive) < 0;
    });
  };
  std::vector<IndexSection> sections;
  sections.reserve(labels.size());
  for (const QString& label : labels) {
    IndexSection section;
    section.label = label;
    std::vector<std::size_t> minors;
    std::vector<std::size_t> adults;
    for (std::size_t i : byLabel[label])
      (models::isMinor(models::calculateAge(students[i].birthDate.date(), today)) ? minors : adults).push_back(i);
    byName(minors);
    byName(adults);
    // Minors are added before adults and an empty block is dropped, so each section has one or two
    // blocks.
    if (!minors.empty()) section.blocks.emplace_back(true, std::move(minors));
    if (!adults.empty()) section.blocks.emplace_back(false, std::move(adults));
    sections.push_back(std::move(section));
  }
  return sections;
}

std::vector<GradeSection> groupStudents(const std::vector<Student>& students, const QDate& today) {
  std::vector<GradeSection> sections;
  for (const IndexSection& grouped : groupIndices(students, today)) {
    GradeSection section;
    section.label = grouped.label;
    for (const auto& [minors, members] : grouped.blocks) {
      AgeBlock block{minors, {}};
      block.students.reserve(members.size());
      for (std::size_t i : members) block.students.push_back(students[i]);
      section.count += static_cast<int>(block.students.size());
      section.blocks.push_back(std::move(block));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

QString errorText(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the stored exception's type is recovered. The pointer must hold an
    // exception, and every caller here passes one taken from std::current_exception inside a catch
    // block.
    std::rethrow_exception(error);
  } catch (const platform::AppException& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Erreur inconnue");
  }
}

QString countText(qsizetype count) {
  // Example: 0 gives "0 élève", 1 gives "1 élève" and 2 gives "2 élèves".
  return QString::number(count) + (count >= 2 ? QStringLiteral(" élèves") : QStringLiteral(" élève"));
}

QString tileSubtitle(const Student& student, const QDate& today) {
  const QString dan = models::text::trimmed(student.dan.value_or(QString()));
  // Example: code "A12", kup "3" and dan "1er Dan" give "Matricule : A12  •  <age text>\nKUP : 3 •
  // 1er Dan"; a blank dan drops the " • " part.
  return QStringLiteral("Matricule : ") + student.code + QStringLiteral("  •  ") +
         models::listAgeText(models::calculateAge(student.birthDate.date(), today)) + QStringLiteral("\nKUP : ") +
         student.kup + (dan.isEmpty() ? QString() : QStringLiteral(" • ") + dan);
}

QString avatarInitial(const Student& student) {
  return student.firstName.isEmpty() ? QStringLiteral("?") : student.firstName.left(1).toUpper();
}

QString networkPhoto(const Student& student) {
  const QString url = models::text::trimmed(student.photoUrl);
  // The prefix test is case-sensitive; any other address, such as a local path, gives the empty
  // text.
  return url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://")) ? url : QString();
}

}  // namespace members

void StudentsPageState::setClub(const ClubValue& club) {
  // Setting the same club emits nothing. A new club does not reload by itself; load must be
  // called.
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void StudentsPageState::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  const QString query = members::normalizedQuery(text);
  // A text change that leaves the normalized query unchanged, such as "jo" to "jo ", still emits
  // searchChanged but skips the refilter.
  const bool changed = query != m_query;
  m_query = query;
  Q_EMIT searchChanged();
  if (changed) refilter();
}

QString StudentsPageState::emptyTitle() const {
  return m_query.isEmpty() ? QStringLiteral("Aucun élève enregistré") : QStringLiteral("Aucun élève correspondant");
}

QString StudentsPageState::emptyText() const {
  return m_query.isEmpty() ? QStringLiteral("Les élèves du club apparaîtront ici.")
                           : QStringLiteral("Modifiez votre recherche pour afficher les élèves.");
}

void StudentsPageState::setLoading(bool loading) {
  if (loading == m_loading) return;
  m_loading = loading;
  Q_EMIT loadingChanged();
}

void StudentsPageState::rebuild() {
  // The model keeps a pointer to m_students, not a copy. Every change to m_students must therefore
  // be followed by a rebuild before the model reads again; ages and subtitles use today's date.
  m_rows->reset(&m_students, m_query, QDate::currentDate());
  Q_EMIT listChanged();
}

void StudentsPageState::refilter() {
  m_rows->filter(m_query);
  Q_EMIT listChanged();
}

void StudentsPageState::load() {
  setLoading(true);
  // Each call takes a new generation. An older read still running finds it is outdated when it
  // resumes and is dropped.
  readStudents(m_club.id(), ++m_generation);
}

// clubId is taken by value so the coroutine frame owns it across the suspension.
QCoro::Task<void> StudentsPageState::readStudents(QString clubId, int generation) {
  // The page can be destroyed during the read; self then becomes null and the result is dropped.
  QPointer<StudentsPageState> self(this);
  std::vector<models::Student> students;
  std::exception_ptr failure;
  try {
    services::StudentService service(self->session().store());
    students = co_await service.getStudents(clubId);
  } catch (...) {
    failure = std::current_exception();
  }
  // The last read started wins; one it overtook changes nothing.
  if (!self || generation != self->m_generation) co_return;
  if (failure) {
    // A read that did not succeed is no empty club: nothing is listed, the failure
    // shows in place of the list until a read succeeds.
    const QString text = QStringLiteral("Impossible de charger les élèves : ") + members::errorText(failure);
    self->m_loadError = text;
    self->m_students.clear();
    // Clearing the members and rebuilding empties the list, and headerCountText returns nothing
    // while m_loadError is set.
    Q_EMIT self->studentsChanged();
    self->rebuild();
    self->setLoading(false);
    // setLoading emits only on a change, but loadError also notifies through loadingChanged. This
    // emit is what tells the view about a new or cleared error when loading was already false.
    Q_EMIT self->loadingChanged();
    Snackbar::instance().show(text);
    co_return;
  }
  self->m_loadError.clear();
  self->m_students = std::move(students);
  Q_EMIT self->studentsChanged();
  self->rebuild();
  self->setLoading(false);
  Q_EMIT self->loadingChanged();
}

StudentValue StudentsPageState::student(const QString& id) const {
  for (const models::Student& s : m_students)
    if (s.id == id) return StudentValue(s);
  return {};
}

void StudentsPageState::openForm(const QVariantMap& properties) {
  QPointer<StudentsPageState> self(this);
  Navigator::instance().push(PageRoute(Route::AddStudent, properties),
                             [self](const QVariant& result) {
                               // The list reloads only when the form's result converts to true,
                               // and only if the page still exists.
                               if (self && result.toBool()) self->load();
                             });
}

void StudentsPageState::addStudent() { openForm({{QStringLiteral("club"), QVariant::fromValue(m_club)}}); }

void StudentsPageState::editStudent(const StudentValue& student) {
  openForm({{QStringLiteral("club"), QVariant::fromValue(m_club)}, {QStringLiteral("student"), QVariant::fromValue(student)}});
}

void StudentsPageState::openMultipleMessaging() {
  // Messaging receives all loaded members, not only the ones the search shows.
  Navigator::instance().push(PageRoute(
      Route::WhatsAppMultiple,
      {{QStringLiteral("students"), StudentValue::toList(m_students)}, {QStringLiteral("role"), m_role}}));
}

void StudentsPageState::printGroup() {
  // The search-filtered members, in read order; nothing is sent to print when the search shows
  // none.
  std::vector<models::Student> listed = m_rows->listed();
  if (listed.empty()) {
    Snackbar::instance().show(QStringLiteral("Aucun élève à imprimer."));
    return;
  }
  printListed(std::move(listed));
}

void StudentsPageState::saveGroupPdf() {
  std::vector<models::Student> listed = m_rows->listed();
  if (listed.empty()) {
    Snackbar::instance().show(QStringLiteral("Aucun élève à enregistrer en PDF."));
    return;
  }
  saveListed(std::move(listed));
}

QCoro::Task<void> StudentsPageState::printListed(std::vector<models::Student> students) {
  QPointer<StudentsPageState> self(this);
  try {
    co_await services::StudentPdfService::printGroup(m_club.club(), std::move(students));
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Impossible d’imprimer la liste : ") +
                                members::errorText(std::current_exception()));
  }
}

QCoro::Task<void> StudentsPageState::saveListed(std::vector<models::Student> students) {
  QPointer<StudentsPageState> self(this);
  try {
    const std::optional<QString> path =
        co_await services::StudentPdfService::saveGroup(m_club.club(), std::move(students));
    // A cancelled save dialog wrote nothing, so it says nothing.
    if (self && path) Snackbar::instance().show(QStringLiteral("Liste des élèves enregistrée en PDF."));
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Impossible d’enregistrer le PDF : ") +
                                members::errorText(std::current_exception()));
  }
}

}  // namespace pages
