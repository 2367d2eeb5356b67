/*
 * Backs the member form. QML writes the text fields directly, and the birth date comes from the
 * picker's accepted signal. The age computed from that date, against m_today or the current date,
 * decides which phone is required and whether the parent fields are kept. save runs the field
 * checks and then the birth date and age checks. It then sets saving and starts saveStudent, which
 * creates or updates the member through StudentService and stores any photo through
 * StudentPhotoService. Both async tasks hold the page through a QPointer, so a page closed during
 * an await is not touched afterward.
 */
#include "pages/members/add_student_page_state.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

#include "models/belt_grades.h"
#include "models/text_rules.h"
#include "pages/components/navigator.h"
#include "pages/components/snackbar.h"
#include "pages/members/students_page_state.h"
#include "platform/system/system_services.h"
#include "services/student_photo_service.h"
#include "services/student_service.h"

namespace pages {

namespace {

using models::text::isBlank;
using models::text::trimmed;

// Written into photoUrl only after savePhoto has stored the picture, both for an edit and after a
// creation's read-back.
const QString kLocalPhoto = QStringLiteral("local:///");
// The preview is 96 wide: twice that keeps it sharp on a high-density screen.
constexpr int kPreviewPixels = 192;

// Spaces, brackets, dots and hyphens are dropped before the match: "+33 (6) 12-34-56-78" becomes
// "+33612345678", which has 11 digits and passes; fewer than 8 or more than 15 digits fail.
bool isPhoneNumber(const QString& value) {
  static const QRegularExpression separators(QStringLiteral("[\\s().-]"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{8,15}$"));
  QString digits = value;
  digits.remove(separators);
  return number.match(digits).hasMatch();
}

QString requiredError(const QString& value, const QString& label) {
  return isBlank(value) ? label + QStringLiteral(" est obligatoire.") : QString();
}

}  // namespace

AddStudentPageState::AddStudentPageState(QObject* parent) : QObject(parent), m_picker(new DatePickerState(this)) {
  connect(m_picker, &DatePickerState::accepted, this, &AddStudentPageState::setBirthDate);
}

QString AddStudentPageState::phoneValidator(const QString& value, const QString& subject) {
  if (isBlank(value)) return subject + QStringLiteral(" est obligatoire.");
  return isPhoneNumber(value) ? QString() : QStringLiteral("Numéro de téléphone invalide.");
}

QString AddStudentPageState::emergencyPhoneValidator(const QString& value) {
  if (isBlank(value)) return {};
  return isPhoneNumber(value) ? QString() : QStringLiteral("Numéro de téléphone invalide.");
}

// An empty value changes no field, so whatever the form holds stays; only modeChanged fires,
// because editing() reads m_student.
void AddStudentPageState::setStudent(const StudentValue& value) {
  m_student = value;
  if (!value.isEmpty()) {
    const models::Student& s = value.student();
    m_firstName = s.firstName;
    m_lastName = s.lastName;
    m_phone = s.phone;
    m_address = s.address;
    m_fatherName = s.fatherName;
    m_motherName = s.motherName;
    m_guardianName = s.guardianName;
    m_guardianPhone = s.guardianPhone;
    m_contact1Name = s.emergencyContact1Name;
    m_contact1Relation = s.emergencyContact1Relation;
    m_contact1Phone = s.emergencyContact1Phone;
    m_contact2Name = s.emergencyContact2Name;
    m_contact2Relation = s.emergencyContact2Relation;
    m_contact2Phone = s.emergencyContact2Phone;
    m_birthDate = s.birthDate.date();
    m_gender = s.gender;
    m_grade = s.grade;
    // m_selection is the list entry gradeIndex looks for; it starts as the stored grade.
    m_selection = s.grade;
    m_kup = s.kup;
    m_dan = s.dan;
    Q_EMIT fieldsChanged();
    Q_EMIT birthDateChanged();
    Q_EMIT gradeChanged();
  }
  Q_EMIT modeChanged();
}

QStringList AddStudentPageState::genders() { return {QStringLiteral("Masculin"), QStringLiteral("Féminin")}; }

void AddStudentPageState::setGenderIndex(int index) {
  // An index out of range, or the gender already held, emits nothing; the notify is gradeChanged
  // because genderIndex is declared on that signal.
  if (index < 0 || index >= genders().size() || genders()[index] == m_gender) return;
  m_gender = genders()[index];
  Q_EMIT gradeChanged();
}

void AddStudentPageState::setBirthDate(const QDate& date) {
  m_birthDate = date;
  Q_EMIT birthDateChanged();
}

QString AddStudentPageState::birthDateText() const {
  return m_birthDate ? models::formatDate(*m_birthDate) : QStringLiteral("Sélectionner une date");
}

std::optional<std::int64_t> AddStudentPageState::calculatedAge() const {
  // m_today, when setToday gave one, replaces the current date, here and in selectBirthDate.
  return models::calculatedAge(m_birthDate, m_today.value_or(QDate::currentDate()));
}

QString AddStudentPageState::ageText() const {
  const auto age = calculatedAge();
  return age ? QString::number(*age) + QStringLiteral(" ans") : QStringLiteral("Calculé automatiquement");
}

bool AddStudentPageState::isMinor() const { return models::isMinor(calculatedAge()); }
bool AddStudentPageState::isAdult() const { return models::isAdult(calculatedAge()); }

QString AddStudentPageState::contactSectionTitle() const {
  return isAdult() ? QStringLiteral("Contact du pratiquant") : QStringLiteral("Coordonnées");
}

QString AddStudentPageState::bannerText() const {
  if (isAdult()) return QStringLiteral("Élève majeur : les informations parents/tuteur sont masquées.");
  if (isMinor()) return QStringLiteral("Élève mineur : les informations du parent/tuteur sont affichées.");
  // Neither adult nor minor by models' rules on the age, as when no date is chosen yet, shows no
  // banner.
  return {};
}

QStringList AddStudentPageState::gradeItems() {
  QStringList texts;
  for (const models::GradeItem& item : models::memberFormGradeItems()) texts << item.text;
  return texts;
}

int AddStudentPageState::gradeIndex() const {
  const auto& items = models::memberFormGradeItems();
  // Compares against m_selection rather than m_grade, since one grade can appear under more than
  // one list entry; -1 when none matches.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].value == m_selection) return static_cast<int>(i);
  return -1;
}

void AddStudentPageState::chooseGrade(int index) {
  const auto& items = models::memberFormGradeItems();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const QString& value = items[static_cast<std::size_t>(index)].value;
  // One entry sets grade, KUP and Dan together, so the three never disagree.
  const models::GradeChoice choice = models::memberFormChoice(value);
  m_selection = value;
  m_grade = choice.grade;
  m_kup = choice.kup;
  m_dan = choice.dan;
  Q_EMIT gradeChanged();
}

void AddStudentPageState::selectBirthDate() {
  const QDate today = m_today.value_or(QDate::currentDate());
  m_picker->setUp(QDate(1940, 1, 1), today.addYears(-10), today);
}

QString AddStudentPageState::circularPreview(const QByteArray& bytes, int size) {
  QImage image;
  // Bytes that don't decode to a picture give an empty source, which leaves the preview blank.
  if (!image.loadFromData(bytes) || image.isNull()) return {};
  // The middle square of the picture, scaled to fill the circle.
  const int side = std::min(image.width(), image.height());
  // A 300x200 picture gives side 200 and a copy from (50, 0), so equal amounts are cut from each
  // side of the longer edge.
  const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side)
                            .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage round(size, size, QImage::Format_ARGB32_Premultiplied);
  // The transparent fill leaves the corners outside the clipped circle see-through.
  round.fill(Qt::transparent);
  {
    // The painter lives in its own block so it finishes painting before the image is saved below.
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, square);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  round.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString AddStudentPageState::photoSource() const { return m_photoPreview; }

void AddStudentPageState::setPhoto(std::optional<QByteArray> bytes) {
  m_photo = std::move(bytes);
  // Drawn once here, round: a rounded rectangle's clip is still square.
  m_photoPreview = m_photo ? circularPreview(*m_photo, kPreviewPixels) : QString();
  Q_EMIT photoChanged();
}

void AddStudentPageState::pickPhoto() { choosePhoto(); }

QCoro::Task<void> AddStudentPageState::choosePhoto() {
  // The page can be destroyed while the picker is open; self turns null then, and no member is
  // touched.
  QPointer<AddStudentPageState> self(this);
  try {
    std::optional<platform::system::PickedImage> image =
        co_await platform::system::SystemServices::imagePicker()->pickImage();
    // A cancelled pick gives no image and keeps the current photo.
    if (self && image) self->setPhoto(std::move(image->bytes));
  } catch (...) {
    if (self) self->showMessage(members::errorText(std::current_exception()), true);
  }
}

store::DocumentStore AddStudentPageState::store() const {
  return session().store();
}

QString AddStudentPageState::saveText() const {
  return m_saving ? QStringLiteral("ENREGISTREMENT...") : QStringLiteral("ENREGISTRER L’ÉLÈVE");
}

void AddStudentPageState::setSaving(bool saving) {
  // Emits only on an actual change.
  if (saving == m_saving) return;
  m_saving = saving;
  Q_EMIT savingChanged();
}

void AddStudentPageState::showMessage(const QString& text, bool error) {
  Snackbar::instance().show(text, error ? QColor(0xC6, 0x28, 0x28) : QColor(0x2E, 0x7D, 0x32));
}

bool AddStudentPageState::validateForm() {
  // All six checks run every time, so every field shows its error at once rather than one per
  // attempt.
  const bool adult = isAdult();
  const bool minor = isMinor();
  m_errors[0] = requiredError(m_lastName, QStringLiteral("Nom"));
  m_errors[1] = requiredError(m_firstName, QStringLiteral("Prénom(s)"));
  // An adult's own phone is required; anyone else's is optional but must be a valid number when
  // filled.
  m_errors[2] = adult ? phoneValidator(m_phone, QStringLiteral("Le téléphone du pratiquant"))
                      : emergencyPhoneValidator(m_phone);
  // The parents section, and its rule, only for a minor.
  m_errors[3] = minor ? phoneValidator(m_guardianPhone, QStringLiteral("Le téléphone du parent/tuteur")) : QString();
  m_errors[4] = emergencyPhoneValidator(m_contact1Phone);
  m_errors[5] = emergencyPhoneValidator(m_contact2Phone);
  Q_EMIT errorsChanged();
  for (const QString& error : m_errors)
    if (!error.isEmpty()) return false;
  return true;
}

models::Student AddStudentPageState::buildStudent() const {
  models::Student s;
  // Editing starts from the held member, so id, code, club, photoUrl and creation time carry over
  // unchanged.
  if (editing()) {
    s = m_student.student();
  } else {
    s.clubId = m_club.id();
    s.active = true;
    s.createdAt = session().now();
  }
  const bool minor = isMinor();
  s.firstName = trimmed(m_firstName);
  s.lastName = trimmed(m_lastName);
  s.gender = m_gender;
  // An unchanged date keeps the stored time of day.
  if (!editing() || s.birthDate.date() != *m_birthDate)
    s.birthDate = models::LocalDateTime(QDateTime(*m_birthDate, QTime(0, 0)));
  s.phone = trimmed(m_phone);
  s.address = trimmed(m_address);
  // For a member who is not a minor, the parent fields are saved empty, even if the form still
  // holds text from an earlier age.
  s.fatherName = minor ? trimmed(m_fatherName) : QString();
  s.motherName = minor ? trimmed(m_motherName) : QString();
  s.guardianName = minor ? trimmed(m_guardianName) : QString();
  s.guardianPhone = minor ? trimmed(m_guardianPhone) : QString();
  s.grade = m_grade;
  s.kup = m_kup;
  s.dan = m_dan;
  s.emergencyContact1Name = trimmed(m_contact1Name);
  s.emergencyContact1Relation = trimmed(m_contact1Relation);
  s.emergencyContact1Phone = trimmed(m_contact1Phone);
  s.emergencyContact2Name = trimmed(m_contact2Name);
  s.emergencyContact2Relation = trimmed(m_contact2Relation);
  s.emergencyContact2Phone = trimmed(m_contact2Phone);
  return s;
}

QString AddStudentPageState::firstInvalidField() const {
  // The fields of m_errors, as they come down the form.
  static const QString names[] = {QStringLiteral("lastNameField"),      QStringLiteral("firstNameField"),
                                  QStringLiteral("phoneField"),         QStringLiteral("guardianPhoneField"),
                                  QStringLiteral("contact1PhoneField"), QStringLiteral("contact2PhoneField")};
  // The first error wins: with only m_errors[2] and m_errors[4] set, this gives phoneField.
  for (std::size_t i = 0; i < std::size(m_errors); ++i)
    if (!m_errors[i].isEmpty()) return names[i];
  return {};
}

void AddStudentPageState::save() {
  // A second tap while a save is running is ignored until setSaving(false).
  if (m_saving) return;
  if (!validateForm()) {
    Q_EMIT invalidField(firstInvalidField());
    return;
  }
  // The date check comes after validateForm, so field errors show first; a form with valid fields
  // but no date gets a snackbar.
  if (!m_birthDate) {
    showMessage(QStringLiteral("Veuillez sélectionner la date de naissance."), true);
    return;
  }
  if (isMinor() && isBlank(m_guardianPhone)) {
    showMessage(QStringLiteral("Le téléphone du parent ou du tuteur est obligatoire pour un mineur."), true);
    return;
  }
  if (isAdult() && isBlank(m_phone)) {
    showMessage(QStringLiteral("Le téléphone du pratiquant est obligatoire pour un majeur."), true);
    return;
  }
  // saveStudent's task is not awaited; it clears saving itself on each ending that still has the
  // page.
  setSaving(true);
  saveStudent();
}

QCoro::Task<void> AddStudentPageState::saveStudent() {
  QPointer<AddStudentPageState> self(this);
  // The member, the photo and the mode are captured before the first await, so edits made during
  // the save don't change what gets written.
  models::Student student = buildStudent();
  const std::optional<QByteArray> photo = m_photo;
  const bool editing = this->editing();
  try {
    services::StudentService students(store());
    services::StudentPhotoService photos;
    if (editing && isBlank(student.code)) {
      // A member just created whose read-back failed: its copy here has no code yet.
      // Take the stored one rather than send an empty code.
      std::optional<models::Student> current = co_await students.getStudent(student.clubId, student.id);
      if (current) {
        student.code = current->code;
        // Holding the stored copy means a later save also keeps this code.
        if (self) self->m_student = StudentValue(*current);
      }
    }
    if (editing) {
      // The photo is stored before the update, so the record only names the local photo once the
      // file exists.
      if (photo) {
        co_await photos.savePhoto(*photo, student.clubId, student.id);
        student.photoUrl = kLocalPhoto;
      }
      co_await students.updateStudent(student);
      if (!self) co_return;
      self->setSaving(false);
      self->showMessage(QStringLiteral("Modification enregistrée avec succès."));
      Navigator::instance().pop(true);
      co_return;
    }
    // A new member starts with no photo address; it is set only after the picture is stored.
    student.photoUrl.clear();
    const QString id = co_await students.createStudent(student);
    student.id = id;
    // The member exists from here on: a save after a failure below updates it rather
    // than creating a second one.
    if (self) self->m_student = StudentValue(student);
    if (photo) {
      // Read back first, so that a retry keeps the code the store gave the member.
      std::optional<models::Student> stored = co_await students.getStudent(student.clubId, id);
      if (stored && self) self->m_student = StudentValue(*stored);
      co_await photos.savePhoto(*photo, student.clubId, id);
      // Without a read-back copy, the picture is stored but the record is not updated; with one,
      // the update starts from the stored copy and keeps the store's code.
      if (stored) {
        models::Student withPhoto = *stored;
        withPhoto.photoUrl = kLocalPhoto;
        co_await students.updateStudent(withPhoto);
        if (self) self->m_student = StudentValue(withPhoto);
      }
    }
    if (!self) co_return;
    self->setSaving(false);
    self->showMessage(QStringLiteral("Élève enregistré avec succès."));
    Navigator::instance().pop(true);
  } catch (...) {
    // The message text is made before self is checked, while the exception is still current.
    const QString text = members::errorText(std::current_exception());
    if (self) {
      // A creation that got as far as createStudent has set m_student without a signal, so
      // editing() is now true; modeChanged lets the view switch to edit mode.
      if (!editing && self->editing()) Q_EMIT self->modeChanged();
      self->setSaving(false);
      self->showMessage(QStringLiteral("Erreur lors de l’enregistrement : ") + text, true);
    }
  }
}

}  // namespace pages
