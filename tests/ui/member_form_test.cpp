// The member form and its date picker without a window: field rules, the age-driven
// layout, the grade list, and the save paths against the embedded store.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "platform/core/errors.h"
#include "../records/records_fixture.h"
#include "models/belt_grades.h"
#include "page_fixture.h"
#include "pages/components/date_picker_state.h"
#include "pages/members/add_student_page_state.h"
#include "services/student_photo_service.h"
#include "services/student_service.h"
#include "support/wait.h"

namespace {

using models::Student;
using pages::AddStudentPageState;
using pages::DatePickerState;

// The same inputs go through the required validator and the optional emergency validator. Blank
// input is an error only for the required one. Separators ( ) . - and spaces, including no-break
// spaces, are dropped. Between 8 and 15 digits pass, and a plus is allowed only as the first
// character left.
TEST(MemberFormPhone, NumberRuleTable) {
  const QString subject = QStringLiteral("Le téléphone du pratiquant");
  struct Case {
    const char* value;
    const char* required;   // phoneValidator
    const char* optional;   // emergencyPhoneValidator
  };
  // Worked case: "(77) 123.45-67 8" loses its separators and becomes 7712345678, which is ten
  // digits and in range. "1234567" has seven digits and fails both validators.
  const Case cases[] = {
      {"", "Le téléphone du pratiquant est obligatoire.", ""},
      {" \u00A0 ", "Le téléphone du pratiquant est obligatoire.", ""},
      {"(77) 123.45-67 8", "", ""},           // ten digits with every separator
      {"77\u00A0123\u00A045\u00A067", "", ""},  // no-break spaces count as blanks
      {"+22177123456", "", ""},               // plus and eleven digits
      {"1234567", "Numéro de téléphone invalide.", "Numéro de téléphone invalide."},            // 7 digits
      {"12345678", "", ""},                                                                     // 8
      {"123456789012345", "", ""},                                                              // 15
      {"1234567890123456", "Numéro de téléphone invalide.", "Numéro de téléphone invalide."},   // 16
      {"77123456a", "Numéro de téléphone invalide.", "Numéro de téléphone invalide."},
      {"77+1234567", "Numéro de téléphone invalide.", "Numéro de téléphone invalide."},         // plus inside
      {"++77123456", "Numéro de téléphone invalide.", "Numéro de téléphone invalide."},
      {"( +77123456", "", ""},                // the plus is first once separators are gone
  };
  // SCOPED_TRACE prints the input that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(AddStudentPageState::phoneValidator(QString::fromUtf8(c.value), subject), QString::fromUtf8(c.required));
    EXPECT_EQ(AddStudentPageState::emergencyPhoneValidator(QString::fromUtf8(c.value)), QString::fromUtf8(c.optional));
  }
}

TEST(MemberFormAge, BirthDateDrivesTheLayout) {
  AddStudentPageState form;
  // Today is fixed, so every age below is counted from 14 June 2026 and not from the clock.
  form.setToday(QDate(2026, 6, 14));
  EXPECT_EQ(form.birthDateText(), QStringLiteral("Sélectionner une date"));
  EXPECT_EQ(form.ageText(), QStringLiteral("Calculé automatiquement"));
  EXPECT_FALSE(form.isMinor());
  EXPECT_FALSE(form.isAdult());
  // With no birth date the form shows placeholders and is neither minor nor adult.
  EXPECT_EQ(form.bannerText(), QString());

  // Born on 14 June 2008, the member turns 18 exactly on the fixed day, which counts as adult.
  form.setBirthDate(QDate(2008, 6, 14));  // 18 today
  EXPECT_TRUE(form.isAdult());
  EXPECT_EQ(form.ageText(), QStringLiteral("18 ans"));
  EXPECT_EQ(form.birthDateText(), QStringLiteral("14/06/2008"));
  EXPECT_EQ(form.contactSectionTitle(), QStringLiteral("Contact du pratiquant"));
  EXPECT_EQ(form.bannerText(), QStringLiteral("Élève majeur : les informations parents/tuteur sont masquées."));

  // Born one day later, the member is still 17 and so a minor.
  form.setBirthDate(QDate(2008, 6, 15));  // 18 tomorrow
  EXPECT_TRUE(form.isMinor());
  EXPECT_EQ(form.contactSectionTitle(), QStringLiteral("Coordonnées"));
  EXPECT_EQ(form.bannerText(), QStringLiteral("Élève mineur : les informations du parent/tuteur sont affichées."));

  // Ages use whole years: born on 1 January 2026 gives 0. The unit stays "ans" for 0 and 1.
  for (const auto& [born, text] : {std::pair{QDate(2026, 1, 1), "0 ans"}, std::pair{QDate(2025, 6, 14), "1 ans"},
                                   std::pair{QDate(2024, 6, 14), "2 ans"}}) {
    form.setBirthDate(born);
    EXPECT_EQ(form.ageText(), QString::fromUtf8(text));
  }
}

// The list has 21 items: ten coloured grades with their kup (indices 0 to 9), plain Noire at index
// 10, then ten Dan items from 1er to 10e (indices 11 to 20).
TEST(MemberFormGrade, TwentyOneItemsAndTheDanChoices) {
  const QStringList items = AddStudentPageState::gradeItems();
  ASSERT_EQ(items.size(), 21);
  EXPECT_EQ(items[0], QStringLiteral("Blanche → 10e KUP"));
  EXPECT_EQ(items[10], QStringLiteral("Noire → choisir le Dan"));
  EXPECT_EQ(items[11], QStringLiteral("1er Dan"));
  EXPECT_EQ(items[20], QStringLiteral("10e Dan"));

  AddStudentPageState form;
  // A new form starts on the first item, white belt with 10e KUP.
  EXPECT_EQ(form.gradeIndex(), 0);
  EXPECT_EQ(form.kup(), QStringLiteral("10e KUP"));
  EXPECT_FALSE(form.showDan());
  struct Case {
    qsizetype index;
    const char* grade;
    const char* kup;
    std::optional<QString> dan;
  };
  // Dan items and kup items alternate, so each case also checks that the previous choice's Dan or
  // kup has been cleared. Plain Noire (index 10) keeps 1er KUP and has no Dan.
  const Case cases[] = {{items.indexOf("5e Dan"), "Noire", "", QStringLiteral("5e Dan")},
                        {items.indexOf("3e Dan"), "Noire", "", QStringLiteral("3e Dan")},
                        {10, "Noire", "1er KUP", std::nullopt},
                        {8, "Rouge", "2e KUP", std::nullopt},
                        {items.indexOf("7e Dan"), "Noire", "", QStringLiteral("7e Dan")},
                        {4, "Verte", "6e KUP", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    form.chooseGrade(static_cast<int>(c.index));
    EXPECT_EQ(form.gradeIndex(), c.index);
    EXPECT_EQ(form.grade(), QString::fromUtf8(c.grade));
    EXPECT_EQ(form.kup(), QString::fromUtf8(c.kup));
    EXPECT_EQ(form.danLevel(), c.dan);
    EXPECT_EQ(form.showDan(), c.dan.has_value());
  }
}

TEST(MemberFormEdit, FieldsComeFromTheMember) {
  Student s;
  s.id = QStringLiteral("m1");
  s.firstName = QStringLiteral("Awa");
  s.grade = QStringLiteral("Noire");
  s.kup = QString();
  s.dan = QStringLiteral("3e Dan");
  s.gender = QStringLiteral("Féminin");
  s.birthDate = models::LocalDateTime(QDateTime(QDate(2000, 2, 3), QTime(0, 0)));
  AddStudentPageState form;
  form.setStudent(pages::StudentValue(s));
  EXPECT_TRUE(form.editing());
  EXPECT_EQ(form.property("firstName").toString(), QStringLiteral("Awa"));
  // A stored Noire with a Dan selects the plain Noire item and puts the Dan in danText, not a Dan
  // item.
  EXPECT_EQ(form.gradeIndex(), 10);
  EXPECT_EQ(form.danText(), QStringLiteral("3e Dan"));
  // Féminin is the gender at index 1.
  EXPECT_EQ(form.genderIndex(), 1);
  EXPECT_EQ(form.birthDateText(), QStringLiteral("03/02/2000"));
  EXPECT_FALSE(form.hasPhoto());

  s.grade = QStringLiteral("Orange");
  s.gender = QStringLiteral("Autre");
  form.setStudent(pages::StudentValue(s));
  // A grade or gender that is not in the lists leaves the index at -1 rather than at a wrong item.
  EXPECT_EQ(form.gradeIndex(), -1);
  EXPECT_EQ(form.genderIndex(), -1);
}

TEST(DatePicker, TheYearComesFromAListOfTheRange) {
  DatePickerState picker;
  const QDate today(2026, 6, 14);
  // setUp takes the earliest date, the initial date and the latest date. The initial date, ten
  // years back, is shown first.
  picker.setUp(QDate(1940, 1, 1), today.addYears(-10), today);
  EXPECT_FALSE(picker.choosingYear());
  const QVariantList years = picker.years();
  // The years run from 1940 to 2026 inclusive, which is 87 entries.
  ASSERT_EQ(years.size(), 2026 - 1940 + 1);
  EXPECT_EQ(years.first().toInt(), 1940);
  EXPECT_EQ(years.last().toInt(), 2026);
  EXPECT_EQ(picker.shownYear(), 2016);
  EXPECT_EQ(years[picker.shownYearIndex()].toInt(), 2016);

  picker.toggleYearList();
  EXPECT_TRUE(picker.choosingYear());
  picker.chooseYear(1940);
  // One choice reaches 1940: the month stays, the day grid comes back.
  EXPECT_FALSE(picker.choosingYear());
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 1940"));
  EXPECT_EQ(picker.shownYear(), 1940);
  EXPECT_EQ(picker.selected(), QDate(2016, 6, 14)) << "choosing a year is no date yet";

  // A month past the range's end gives way to its last month.
  picker.setUp(QDate(1940, 3, 1), QDate(2000, 1, 10), today);
  picker.toggleYearList();
  picker.chooseYear(1940);
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("mars 1940"));
  // March stays, since March 2026 lies inside the range.
  picker.chooseYear(2026);
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("mars 2026"));
  picker.setUp(QDate(1940, 3, 1), QDate(2000, 12, 10), today);
  // December 2026 would pass the end (June 2026), so June is shown.
  picker.chooseYear(2026);
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 2026"));
  // Outside the range: nothing changes.
  picker.chooseYear(1939);
  picker.chooseYear(2027);
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 2026"));
  // Toggling twice shows the days again; a new set-up starts on the days.
  picker.toggleYearList();
  picker.toggleYearList();
  EXPECT_FALSE(picker.choosingYear());
  picker.toggleYearList();
  picker.setUp(QDate(1940, 1, 1), today.addYears(-10), today);
  EXPECT_FALSE(picker.choosingYear());
}

TEST(DatePicker, RangeIsClampedAndNavigationStaysInside) {
  DatePickerState picker;
  const QDate today(2026, 6, 14);
  picker.setUp(QDate(1940, 1, 1), today.addYears(-10), today);
  EXPECT_EQ(picker.selected(), QDate(2016, 6, 14));
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 2016"));
  EXPECT_EQ(picker.selectedText(), QStringLiteral("14/06/2016"));
  // The grid holds 42 cells: six Monday-first weeks, including the days of the neighbouring
  // months.
  ASSERT_EQ(picker.days().size(), 42);
  // June 2016 starts on a Wednesday: the grid opens on Monday 30 May.
  EXPECT_EQ(picker.days()[0].toMap().value("day").toInt(), 30);
  EXPECT_FALSE(picker.days()[0].toMap().value("inMonth").toBool());

  // Ten steps already reach 2026, and the two extra steps are ignored.
  for (int i = 0; i < 12; ++i) picker.nextYear();
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 2026"));
  EXPECT_FALSE(picker.canGoForwardYear());
  EXPECT_FALSE(picker.canGoForwardMonth());
  // June 2026 is the last month of the range, so this step does nothing.
  picker.nextMonth();
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("juin 2026"));
  // Days after today are not choosable.
  picker.choose(QDate(2026, 6, 20).toJulianDay());
  EXPECT_EQ(picker.selected(), QDate(2016, 6, 14));
  picker.choose(QDate(2026, 6, 2).toJulianDay());
  EXPECT_EQ(picker.selected(), QDate(2026, 6, 2));

  // A hundred steps back end on the range's first month, January 1940.
  for (int i = 0; i < 100; ++i) picker.previousYear();
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("janvier 1940"));
  EXPECT_FALSE(picker.canGoBackMonth());
  picker.previousMonth();
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("janvier 1940"));
  picker.nextMonth();
  EXPECT_EQ(picker.monthTitle(), QStringLiteral("février 1940"));

  std::optional<QDate> accepted;
  QObject::connect(&picker, &DatePickerState::accepted, [&](const QDate& d) { accepted = d; });
  // The selection made earlier survives the navigation that followed, so confirm emits 2 June
  // 2026.
  picker.confirm();
  EXPECT_EQ(accepted, QDate(2026, 6, 2));

  // An initial date outside the range is brought into it.
  picker.setUp(QDate(1940, 1, 1), QDate(1900, 5, 5), today);
  EXPECT_EQ(picker.selected(), QDate(1940, 1, 1));
}

// ---- saving

class MemberFormSave : public uitest::PageTest {
 protected:
  // Each test gets a club value and a page under the form.
  void SetUp() override {
    PageTest::SetUp();
    models::Club c;
    c.id = QStringLiteral("club1");
    c.name = QStringLiteral("Dojang");
    club = pages::ClubValue(c);
    // The form pops itself after a save: give it a page to pop.
    pages::Navigator::instance().push(pages::PageRoute(pages::Route::AddStudent),
                                      [this](const QVariant& result) { results << result; });
  }

  // All of club1's members, read straight from the store.
  std::vector<Student> stored() {
    services::StudentService service = session()->students();
    return testsupport::wait(service.getStudents(QStringLiteral("club1")));
  }

  static void fill(AddStudentPageState& form, const QVariantMap& values) {
    // Each key is set as a property of the form by name, so keys must match the form's own
    // property names.
    for (auto it = values.begin(); it != values.end(); ++it) form.setProperty(it.key().toUtf8(), it.value());
  }

  static QByteArray png() {
    // A 40×20 red image encoded as PNG in memory, used as a valid photo.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  pages::ClubValue club;
  QVariantList results;
};

// Field errors come first and add no notice. The missing birth date is reported as a notice only
// after the fields pass. The age then decides whose phone is required.
TEST_F(MemberFormSave, FieldChecksComeFirstThenTheDate) {
  AddStudentPageState form;
  form.setSession(session());
  form.setClub(club);
  // The blank last name and the three-digit contact phone fail together on the same save.
  fill(form, {{"lastName", "   "}, {"firstName", "Awa"}, {"contact1Phone", "123"}});
  form.save();
  EXPECT_EQ(form.lastNameError(), QStringLiteral("Nom est obligatoire."));
  EXPECT_EQ(form.contact1PhoneError(), QStringLiteral("Numéro de téléphone invalide."));
  EXPECT_TRUE(messages.isEmpty());

  // Setting the empty phone clears that field's error, so only the date is left to report.
  fill(form, {{"lastName", "Diop"}, {"contact1Phone", ""}});
  form.save();
  EXPECT_EQ(form.lastNameError(), QString());
  EXPECT_EQ(messages, QStringList{"Veuillez sélectionner la date de naissance."});

  // A minor needs the parent's phone, under its field.
  form.setBirthDate(QDate::currentDate().addYears(-10));
  form.save();
  EXPECT_EQ(form.guardianPhoneError(), QStringLiteral("Le téléphone du parent/tuteur est obligatoire."));
  EXPECT_EQ(form.phoneError(), QString());  // a minor's own phone may stay empty
  // An adult needs his own.
  form.setBirthDate(QDate::currentDate().addYears(-30));
  form.save();
  EXPECT_EQ(form.phoneError(), QStringLiteral("Le téléphone du pratiquant est obligatoire."));
  EXPECT_EQ(form.guardianPhoneError(), QString());
  // Waits 150 ms before reading, so a store write started by a refused form would already be
  // visible.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a member stored from a refused form");
  EXPECT_TRUE(stored().empty());
}

// Each case builds a fresh form and checks that the first failing field, in form order, is the
// only one signalled through invalidField and the one firstInvalidField returns.
TEST_F(MemberFormSave, TheFirstFieldInErrorIsNamedInTheFormsOrder) {
  struct Case {
    const char* name;
    QVariantMap values;
    int birthYearsAgo;  // 0: no birth date
    const char* first;
  };
  const Case cases[] = {
      {"everything empty", {}, 0, "lastNameField"},
      {"first name missing", {{"lastName", "Diop"}}, 0, "firstNameField"},
      {"adult without his phone", {{"lastName", "Diop"}, {"firstName", "Awa"}}, 30, "phoneField"},
      {"minor without the guardian's", {{"lastName", "Diop"}, {"firstName", "Awa"}}, 10, "guardianPhoneField"},
      {"second contact's number",
       {{"lastName", "Diop"}, {"firstName", "Awa"}, {"guardianPhone", "771234567"}, {"contact2Phone", "12"}},
       10,
       "contact2PhoneField"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddStudentPageState form;
    form.setSession(session());
    form.setClub(club);
    fill(form, c.values);
    // A value of 0 leaves the birth date unset.
    if (c.birthYearsAgo) form.setBirthDate(QDate::currentDate().addYears(-c.birthYearsAgo));
    QStringList named;
    QObject::connect(&form, &AddStudentPageState::invalidField, [&](const QString& name) { named << name; });
    form.save();
    EXPECT_EQ(named, QStringList{QString::fromUtf8(c.first)});
    EXPECT_EQ(form.firstInvalidField(), QString::fromUtf8(c.first));
  }
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a member stored from a refused form");
  EXPECT_TRUE(stored().empty());
}

// A minor created with padded text fields. Padding is trimmed at both ends only, so the spaces
// inside the guardian phone remain.
TEST_F(MemberFormSave, MinorIsCreatedWithTrimmedFields) {
  AddStudentPageState form;
  form.setSession(session());
  form.setClub(club);
  fill(form, {{"lastName", " Diop "}, {"firstName", " Awa "}, {"fatherName", " Ali "}, {"guardianPhone", " 77 123 45 67 "},
              {"contact2Relation", " Tante "}});
  // Index 1 saves as Féminin.
  form.setGenderIndex(1);
  form.setBirthDate(QDate::currentDate().addYears(-10));
  form.chooseGrade(static_cast<int>(AddStudentPageState::gradeItems().indexOf("2e Dan")));
  form.save();
  // The form pops itself after saving, and the route callback appends its result (true) to
  // results.
  ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(results, QVariantList{true});
  EXPECT_EQ(messages, QStringList{"Élève enregistré avec succès."});
  const std::vector<Student> all = stored();
  ASSERT_EQ(all.size(), 1u);
  const Student& s = all[0];
  // The first member of the club gets code VMR-0001.
  EXPECT_EQ(s.code, QStringLiteral("VMR-0001"));
  EXPECT_EQ(s.lastName, QStringLiteral("Diop"));
  EXPECT_EQ(s.firstName, QStringLiteral("Awa"));
  EXPECT_EQ(s.gender, QStringLiteral("Féminin"));
  EXPECT_EQ(s.fatherName, QStringLiteral("Ali"));
  EXPECT_EQ(s.guardianPhone, QStringLiteral("77 123 45 67"));
  EXPECT_EQ(s.emergencyContact2Relation, QStringLiteral("Tante"));
  EXPECT_EQ(s.grade, QStringLiteral("Noire"));
  EXPECT_EQ(s.kup, QString());
  // A Dan item saves as grade Noire with an empty kup.
  EXPECT_EQ(s.dan, QStringLiteral("2e Dan"));
  EXPECT_EQ(s.photoUrl, QString());
  // A new member is stored as active.
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.birthDate.date(), QDate::currentDate().addYears(-10));
}

// A stored minor is edited into an adult. The first save is refused until the member's own phone
// is given. The saved record drops the parents and guardian, and keeps the code, the creation time
// and the photo URL.
TEST_F(MemberFormSave, MinorTurnedAdultLosesItsGuardianFields) {
  Student minor;
  minor.clubId = QStringLiteral("club1");
  minor.firstName = QStringLiteral("Awa");
  minor.lastName = QStringLiteral("Diop");
  minor.birthDate = models::LocalDateTime(QDateTime(QDate::currentDate().addYears(-12), QTime(0, 0)));
  minor.fatherName = QStringLiteral("Ali");
  minor.motherName = QStringLiteral("Fatou");
  minor.guardianName = QStringLiteral("Ali");
  minor.guardianPhone = QStringLiteral("771234567");
  minor.photoUrl = QStringLiteral("https://photos.example/awa.jpg");
  minor.createdAt = models::LocalDateTime(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
  services::StudentService service = session()->students();
  const QString id = testsupport::wait(service.createStudent(minor));
  const Student before = *testsupport::wait(service.getStudent(QStringLiteral("club1"), id));

  AddStudentPageState form;
  form.setSession(session());
  form.setClub(club);
  form.setStudent(pages::StudentValue(before));
  form.setBirthDate(QDate::currentDate().addYears(-20));
  form.save();
  EXPECT_EQ(form.phoneError(), QStringLiteral("Le téléphone du pratiquant est obligatoire."));
  fill(form, {{"phone", "+221 77 000 00 00"}});
  form.save();
  ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Modification enregistrée avec succès."});
  const Student after = *testsupport::wait(service.getStudent(QStringLiteral("club1"), id));
  EXPECT_EQ(after.fatherName, QString());
  EXPECT_EQ(after.motherName, QString());
  EXPECT_EQ(after.guardianName, QString());
  EXPECT_EQ(after.guardianPhone, QString());
  EXPECT_EQ(after.phone, QStringLiteral("+221 77 000 00 00"));
  EXPECT_EQ(after.code, before.code);
  EXPECT_EQ(after.createdAt, before.createdAt);
  EXPECT_EQ(after.photoUrl, QStringLiteral("https://photos.example/awa.jpg"));  // no photo chosen: kept
}

// Unreadable photo bytes make the save fail after the member has been created. The form switches
// to editing that member, so the retry with a real PNG updates it instead of creating a second
// one.
TEST_F(MemberFormSave, FailedPhotoThenRetryUpdatesTheSameMember) {
  AddStudentPageState form;
  form.setSession(session());
  form.setClub(club);
  fill(form, {{"lastName", "Diop"}, {"firstName", "Awa"}, {"phone", "771234567"}});
  form.setBirthDate(QDate::currentDate().addYears(-25));
  form.setPhoto(QByteArray("not a picture"));
  form.save();
  // Waits for both the notice and saving() turning false, so the checks run after the save has
  // ended.
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty() && !form.saving(); }));
  EXPECT_EQ(messages,
            QStringList{"Erreur lors de l’enregistrement : Exception: Impossible de lire cette image."});
  EXPECT_TRUE(results.isEmpty());  // the form stays open
  EXPECT_TRUE(form.editing());
  ASSERT_EQ(stored().size(), 1u);
  const QString id = stored()[0].id;

  form.setPhoto(png());
  form.save();
  ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(messages.last(), QStringLiteral("Modification enregistrée avec succès."));
  const std::vector<Student> all = stored();
  ASSERT_EQ(all.size(), 1u) << "the retry created a second member";
  EXPECT_EQ(all[0].id, id);
  EXPECT_EQ(all[0].code, QStringLiteral("VMR-0001"));
  EXPECT_EQ(all[0].photoUrl, QStringLiteral("local:///"));
  services::StudentPhotoService photos;
  EXPECT_TRUE(testsupport::wait(photos.getPhoto(QStringLiteral("club1"), id)).has_value());
}

TEST_F(MemberFormSave, NewMemberWithPhotoIsMarkedLocal) {
  AddStudentPageState form;
  form.setSession(session());
  form.setClub(club);
  fill(form, {{"lastName", "Fall"}, {"firstName", "Moussa"}, {"phone", "771234567"}});
  form.setBirthDate(QDate::currentDate().addYears(-30));
  form.setPhoto(png());
  // Before any save, the preview is a data URL built from the chosen image.
  EXPECT_TRUE(form.photoSource().startsWith(QStringLiteral("data:image/")));
  form.save();
  ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Élève enregistré avec succès."});
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].photoUrl, QStringLiteral("local:///"));
  EXPECT_EQ(stored()[0].code, QStringLiteral("VMR-0001"));
}

// A store whose member reads fail while `refuseReads` holds, as when the network
// drops between the creation and the read-back.
class MemberFormReadBack : public MemberFormSave {
 protected:
  // The fixture's own backend is wrapped in a scripted one. The shared_ptr has a no-op deleter
  // because the fixture keeps ownership of that backend. Reads of member documents throw an
  // "unavailable" store error while refuseReads holds.
  void SetUp() override {
    MemberFormSave::SetUp();
    std::shared_ptr<store::StoreBackend> inner(&firestore().backend(),
                                               [](store::StoreBackend*) {});
    backend = std::make_shared<recordstest::ScriptedBackend>(inner);
    backend->onGet = [this](const QString& path) -> std::optional<store::DocumentSnapshot> {
      if (refuseReads && path.contains(QStringLiteral("/students/")))
        throw store::storeError(store::codes::unavailable, QStringLiteral("hors ligne"));
      return std::nullopt;
    };
  }
  void TearDown() override {
    // The wrapper is dropped before the base teardown, while the backend it points to still
    // exists.
    backend.reset();
    MemberFormSave::TearDown();
  }

  std::shared_ptr<recordstest::ScriptedBackend> backend;
  bool refuseReads = false;
};

// The member is created, but the read-back fails. The form is left editing an id with no code. The
// second save, whether or not the store answers again, must not erase the code stored at creation.
TEST_F(MemberFormReadBack, ASaveAfterAFailedReadBackKeepsTheMemberCode) {
  struct Case {
    const char* name;
    bool readsBackOnRetry;  // whether the store answers again before the second save
  };
  const Case cases[] = {{"store back", true}, {"store still down", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    results.clear();
    refuseReads = true;
    AddStudentPageState form;
    // Only the form uses the scripted store. The readers below use the fixture's plain session, so
    // their reads succeed.
    form.setSession(localBackend().session(store::DocumentStore(backend)));
    form.setClub(club);
    fill(form, {{"lastName", "Diop"}, {"firstName", "Awa"}, {"phone", "771234567"}});
    form.setBirthDate(QDate::currentDate().addYears(-25));
    form.setPhoto(png());
    form.save();
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty() && !form.saving(); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Erreur lors de l’enregistrement : [firestore/unavailable] ") +
                                    platform::storeErrorMessage(QStringLiteral("unavailable"))});
    ASSERT_TRUE(form.editing());
    const QString id = form.student().student().id;
    ASSERT_FALSE(id.isEmpty());
    services::StudentService reader = session()->students();
    const Student first = *testsupport::wait(reader.getStudent(QStringLiteral("club1"), id));
    ASSERT_TRUE(first.code.startsWith(QStringLiteral("VMR-")));
    // The read-back failed, so the form holds the id but not the code.
    EXPECT_EQ(form.student().student().code, QString()) << "the read-back failed: the form has no code to send";

    refuseReads = !c.readsBackOnRetry;
    form.save();
    ASSERT_TRUE(waitUntil([&] { return messages.size() >= 2 && !form.saving(); }));
    services::StudentService service = session()->students();
    const std::optional<Student> after = testsupport::wait(service.getStudent(QStringLiteral("club1"), first.id));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->code, first.code) << "the save wiped the member code";
    // The success notice and the photo URL are checked only when the store answers the retry.
    if (c.readsBackOnRetry) {
      EXPECT_EQ(messages.last(), QStringLiteral("Modification enregistrée avec succès."));
      EXPECT_EQ(after->photoUrl, QStringLiteral("local:///"));
    }
  }
  refuseReads = false;
  const std::vector<Student> all = stored();
  // One member is created per case, and each gets its own code.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].code, all[1].code);
}

TEST(MemberFormPhoto, ThePreviewIsRound) {
  // A 60×30 image, wider than tall, checks that the preview is cropped to a square.
  QImage wide(60, 30, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  wide.save(&buffer, "PNG");

  AddStudentPageState form;
  form.setPhoto(bytes);
  const QString source = form.photoSource();
  const QString prefix = QStringLiteral("data:image/png;base64,");
  ASSERT_TRUE(source.startsWith(prefix)) << source.left(40).toStdString();
  const QImage preview = QImage::fromData(QByteArray::fromBase64(source.mid(prefix.size()).toLatin1()));
  ASSERT_EQ(preview.width(), preview.height());
  const int n = preview.width();
  // Transparent in the corners, the photo inside the circle up to its edge.
  const QPoint outside[] = {{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}, {n / 8, n / 8}};
  for (const QPoint& p : outside) EXPECT_EQ(qAlpha(preview.pixel(p)), 0) << p.x() << "," << p.y();
  // Points two or three pixels in from the edges, on the axes, lie within the radius and must be
  // opaque blue.
  const QPoint inside[] = {{n / 2, n / 2}, {n / 2, 2}, {2, n / 2}, {n - 3, n / 2}, {n / 2, n - 3}};
  for (const QPoint& p : inside) {
    EXPECT_EQ(qAlpha(preview.pixel(p)), 255) << p.x() << "," << p.y();
    EXPECT_EQ(QColor(preview.pixel(p)).rgb(), QColor(Qt::blue).rgb()) << p.x() << "," << p.y();
  }

  form.setPhoto(QByteArray("not a picture"));
  // Unreadable bytes still count as a photo but give no preview.
  EXPECT_TRUE(form.hasPhoto());
  EXPECT_EQ(form.photoSource(), QString());
}

// An update carrying an empty code keeps the stored code, while the other changes are still
// written.
TEST_F(MemberFormSave, AnUpdateWithoutACodeLeavesTheStoredCode) {
  services::StudentService service = session()->students();
  Student s;
  s.clubId = QStringLiteral("club1");
  s.lastName = QStringLiteral("Ndiaye");
  s.firstName = QStringLiteral("Ibou");
  const QString id = testsupport::wait(service.createStudent(s));
  const Student before = *testsupport::wait(service.getStudent(QStringLiteral("club1"), id));
  ASSERT_EQ(before.code, QStringLiteral("VMR-0001"));

  Student copy = before;
  copy.code.clear();
  copy.phone = QStringLiteral("770000001");
  testsupport::wait(service.updateStudent(copy));
  const Student after = *testsupport::wait(service.getStudent(QStringLiteral("club1"), id));
  EXPECT_EQ(after.code, QStringLiteral("VMR-0001"));
  EXPECT_EQ(after.phone, QStringLiteral("770000001"));
}

}  // namespace
