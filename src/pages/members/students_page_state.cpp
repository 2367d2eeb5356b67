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

QString normalizedQuery(const QString& text) { return models::text::lowerCased(models::text::trimmed(text)); }

namespace {

bool matches(const Student& s, const QString& query) {
  const QString fields[] = {s.id,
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
  for (const QString& field : fields)
    if (models::text::lowerCased(field).contains(query)) return true;
  return false;
}

}  // namespace

std::vector<Student> filterStudents(const std::vector<Student>& students, const QString& query) {
  if (query.isEmpty()) return students;
  std::vector<Student> out;
  for (const Student& s : students)
    if (matches(s, query)) out.push_back(s);
  return out;
}

QString gradeLabelOf(const Student& student) {
  const QString grade = models::text::trimmed(student.grade);
  return grade.isEmpty() ? QStringLiteral("Grade non renseigné") : grade;
}

std::vector<GradeSection> groupStudents(const std::vector<Student>& students, const QDate& today) {
  std::vector<QString> labels;
  std::map<QString, std::vector<Student>> byLabel;
  for (const Student& s : students) {
    const QString label = gradeLabelOf(s);
    auto [it, added] = byLabel.try_emplace(label);
    if (added) labels.push_back(label);
    it->second.push_back(s);
  }
  std::sort(labels.begin(), labels.end(),
            [](const QString& a, const QString& b) { return models::compareGradeLabels(a, b) < 0; });
  std::vector<GradeSection> sections;
  sections.reserve(labels.size());
  for (const QString& label : labels) {
    GradeSection section;
    section.label = label;
    AgeBlock minors{true, {}};
    AgeBlock adults{false, {}};
    for (const Student& s : byLabel[label])
      (models::isMinor(models::calculateAge(s.birthDate.date(), today)) ? minors : adults).students.push_back(s);
    models::sortMembers(minors.students);
    models::sortMembers(adults.students);
    section.count = static_cast<int>(minors.students.size() + adults.students.size());
    if (!minors.students.empty()) section.blocks.push_back(std::move(minors));
    if (!adults.students.empty()) section.blocks.push_back(std::move(adults));
    sections.push_back(std::move(section));
  }
  return sections;
}

QString errorText(const std::exception_ptr& error) {
  try {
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
  return QString::number(count) + (count >= 2 ? QStringLiteral(" élèves") : QStringLiteral(" élève"));
}

QString tileSubtitle(const Student& student, const QDate& today) {
  const QString dan = models::text::trimmed(student.dan.value_or(QString()));
  return QStringLiteral("Matricule : ") + student.code + QStringLiteral("  •  ") +
         models::listAgeText(models::calculateAge(student.birthDate.date(), today)) + QStringLiteral("\nKUP : ") +
         student.kup + (dan.isEmpty() ? QString() : QStringLiteral(" • ") + dan);
}

QString avatarInitial(const Student& student) {
  return student.firstName.isEmpty() ? QStringLiteral("?") : student.firstName.left(1).toUpper();
}

QString networkPhoto(const Student& student) {
  const QString url = models::text::trimmed(student.photoUrl);
  return url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://")) ? url : QString();
}

}  // namespace members

void StudentsPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

void StudentsPageState::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  const QString query = members::normalizedQuery(text);
  const bool changed = query != m_query;
  m_query = query;
  Q_EMIT searchChanged();
  if (changed) rebuild();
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
  m_listed = members::filterStudents(m_students, m_query);
  const QDate today = QDate::currentDate();
  QVariantList rows;
  for (const members::GradeSection& section : members::groupStudents(m_listed, today)) {
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("grade")},
                            {QStringLiteral("title"), section.label},
                            {QStringLiteral("count"), members::countText(section.count)}});
    for (const members::AgeBlock& block : section.blocks) {
      rows.append(QVariantMap{
          {QStringLiteral("kind"), QStringLiteral("block")},
          {QStringLiteral("title"), block.minors ? QStringLiteral("MINEURS") : QStringLiteral("ADULTES")},
          {QStringLiteral("subtitle"), block.minors ? QStringLiteral("Moins de 18 ans") : QStringLiteral("18 ans et plus")},
          {QStringLiteral("icon"), block.minors ? QStringLiteral("child_care") : QStringLiteral("person")},
          {QStringLiteral("count"), QString::number(block.students.size())}});
      for (const models::Student& s : block.students)
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("member")},
                                {QStringLiteral("id"), s.id},
                                {QStringLiteral("title"), s.fullName()},
                                {QStringLiteral("subtitle"), members::tileSubtitle(s, today)},
                                {QStringLiteral("initial"), members::avatarInitial(s)},
                                {QStringLiteral("photo"), members::networkPhoto(s)}});
    }
  }
  m_rows = std::move(rows);
  Q_EMIT listChanged();
}

void StudentsPageState::load() {
  setLoading(true);
  readStudents(m_club.id(), ++m_generation);
}

QCoro::Task<void> StudentsPageState::readStudents(QString clubId, int generation) {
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
    Q_EMIT self->studentsChanged();
    self->rebuild();
    self->setLoading(false);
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
  Navigator::instance().push(PageRoute::orPlaceholder(QStringLiteral("AddStudentPage"), properties,
                                                      QStringLiteral("Ajouter un élève")),
                             [self](const QVariant& result) {
                               if (self && result.toBool()) self->load();
                             });
}

void StudentsPageState::addStudent() { openForm({{QStringLiteral("club"), QVariant::fromValue(m_club)}}); }

void StudentsPageState::editStudent(const StudentValue& student) {
  openForm({{QStringLiteral("club"), QVariant::fromValue(m_club)}, {QStringLiteral("student"), QVariant::fromValue(student)}});
}

void StudentsPageState::openMultipleMessaging() {
  Navigator::instance().push(PageRoute::orPlaceholder(
      QStringLiteral("WhatsAppMultiplePage"),
      {{QStringLiteral("students"), StudentValue::toList(m_students)}, {QStringLiteral("role"), m_role}},
      QStringLiteral("WhatsApp multiple")));
}

void StudentsPageState::printGroup() {
  if (m_listed.empty()) {
    Snackbar::instance().show(QStringLiteral("Aucun élève à imprimer."));
    return;
  }
  printListed(m_listed);
}

void StudentsPageState::saveGroupPdf() {
  if (m_listed.empty()) {
    Snackbar::instance().show(QStringLiteral("Aucun élève à enregistrer en PDF."));
    return;
  }
  saveListed(m_listed);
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
