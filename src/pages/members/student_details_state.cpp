/*
 * Builds the display data for one member's details dialog and starts its document and messaging
 * actions. setStudent stores the member and rebuilds three lists of plain maps: the sections, the
 * emergency contacts and the status rows. Every row in them passes through shownValue, and
 * setStudent then emits the one signal that all displayed properties notify on. The PDF and print
 * actions are coroutines that use the member and club held here and report failures in the
 * snackbar. The messaging action pushes a route that carries the member and the role.
 */
#include "pages/members/student_details_state.h"

#include <QPointer>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "pages/members/students_page_state.h"
#include "services/student_pdf_service.h"

namespace pages {

namespace {

// Every row value goes through shownValue, so a blank or whitespace-only field shows "Non
// renseigné" instead of an empty cell.
QVariantMap row(const QString& label, const QString& value) {
  return {{QStringLiteral("label"), label}, {QStringLiteral("value"), StudentDetailsState::shownValue(value)}};
}

QVariantMap section(const QString& title, const QString& icon, const QVariantList& rows) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}, {QStringLiteral("rows"), rows}};
}

}  // namespace

QString StudentDetailsState::shownValue(const QString& value) {
  // Example: "  Dupont " shows as "Dupont"; both "   " and the empty text show "Non renseigné".
  const QString trimmed = models::text::trimmed(value);
  return trimmed.isEmpty() ? QStringLiteral("Non renseigné") : trimmed;
}

// Passes today's date, so the age row is computed when the member is set, not each time it is
// read.
void StudentDetailsState::setStudent(const StudentValue& student) { setStudent(student, QDate::currentDate()); }

void StudentDetailsState::setStudent(const StudentValue& value, const QDate& today) {
  m_student = value;
  const models::Student& s = value.student();
  // The age is stored inside m_sections and is not recomputed while the same member stays set,
  // even if a birthday passes.
  const std::int64_t age = models::calculateAge(s.birthDate.date(), today);
  // All four sections are always built, in this order, even when every value in them is blank; the
  // age row is never blank because " ans" is always appended.
  m_sections = {
      section(QStringLiteral("Identité"), QStringLiteral("badge"),
              {row(QStringLiteral("Nom complet"), s.fullName()), row(QStringLiteral("Identifiant interne"), s.id),
               row(QStringLiteral("Matricule"), s.code), row(QStringLiteral("Sexe"), s.gender),
               row(QStringLiteral("Date de naissance"), models::formatDate(s.birthDate)),
               row(QStringLiteral("Âge"), QString::number(age) + QStringLiteral(" ans"))}),
      section(QStringLiteral("Coordonnées"), QStringLiteral("contact_phone"),
              {row(QStringLiteral("Téléphone"), s.phone), row(QStringLiteral("Adresse"), s.address)}),
      section(QStringLiteral("Parents / tuteur"), QStringLiteral("family_restroom"),
              {row(QStringLiteral("Père"), s.fatherName), row(QStringLiteral("Mère"), s.motherName),
               row(QStringLiteral("Tuteur"), s.guardianName),
               row(QStringLiteral("Téléphone du tuteur"), s.guardianPhone)}),
      section(QStringLiteral("Grade et niveau technique"), QStringLiteral("workspace_premium"),
              {row(QStringLiteral("Grade"), s.grade), row(QStringLiteral("KUP"), s.kup),
               row(QStringLiteral("DAN"), s.dan.value_or(QString()))}),
  };
  auto contact = [](const QString& title, const QString& name, const QString& relation, const QString& phone) {
    return QVariantMap{{QStringLiteral("title"), title},
                       {QStringLiteral("rows"), QVariantList{row(QStringLiteral("Nom"), name),
                                                             row(QStringLiteral("Relation"), relation),
                                                             row(QStringLiteral("Téléphone"), phone)}}};
  };
  // Both contact boxes are always present; a missing second contact shows three "Non renseigné"
  // rows, and the boxes carry no icon, unlike the sections.
  m_contacts = {contact(QStringLiteral("Contact d’urgence 1"), s.emergencyContact1Name, s.emergencyContact1Relation,
                        s.emergencyContact1Phone),
                contact(QStringLiteral("Contact d’urgence 2"), s.emergencyContact2Name, s.emergencyContact2Relation,
                        s.emergencyContact2Phone)};
  m_statusRows = {row(QStringLiteral("Statut"), s.active ? QStringLiteral("Actif") : QStringLiteral("Inactif")),
                  row(QStringLiteral("Date d’inscription"), models::formatDate(s.createdAt))};
  // Emitted once, after all three lists are rebuilt, and with no equality check. Every property
  // bound to studentChanged therefore reads one consistent member.
  Q_EMIT studentChanged();
}

QString StudentDetailsState::initial() const { return members::avatarInitial(m_student.student()); }

QString StudentDetailsState::photo() const { return members::networkPhoto(m_student.student()); }

void StudentDetailsState::savePdf() { saveSheet(); }

void StudentDetailsState::printSheet() { printDocument(); }

void StudentDetailsState::openWhatsApp() {
  // The route carries the member wrapped as a StudentValue, together with the current role.
  Navigator::instance().push(PageRoute(
      Route::WhatsApp, {{QStringLiteral("student"), QVariant::fromValue(m_student)}, {QStringLiteral("role"), m_role}}));
}

QCoro::Task<void> StudentDetailsState::saveSheet() {
  // The object can be destroyed while the save is awaited; the QPointer lets the handler skip the
  // snackbar in that case.
  QPointer<StudentDetailsState> self(this);
  try {
    // Nothing is shown on success; only a failure produces a message.
    co_await services::StudentPdfService::saveIndividual(m_club.club(), m_student.student());
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Impossible d’enregistrer le PDF : ") +
                                members::errorText(std::current_exception()));
  }
}

// Same shape as saveSheet: the print call is awaited, and only a failure shows a message, guarded
// by the QPointer.
QCoro::Task<void> StudentDetailsState::printDocument() {
  QPointer<StudentDetailsState> self(this);
  try {
    co_await services::StudentPdfService::printIndividual(m_club.club(), m_student.student());
  } catch (...) {
    if (self)
      Snackbar::instance().show(QStringLiteral("Impossible d’imprimer : ") +
                                members::errorText(std::current_exception()));
  }
}

}  // namespace pages
