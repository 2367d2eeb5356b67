#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/local_date_time.h"
#include "models/student.h"

// Member rules shared by the pages: belt grades and their KUP, the two Dan forms,
// the grade label, ages, the date display and the orders of members and grades.
namespace models {

// ---- Belt grades ----

// The eleven grades, white belt first, black belt last.
const QStringList& colourGrades();
// Each grade with its KUP text, in the order of colourGrades().
const std::vector<std::pair<QString, QString>>& kupByGrade();
// The KUP text of one of the eleven grades (compared exactly); none otherwise.
std::optional<QString> kupOfGrade(const QString& grade);
// The KUP text of a grade, "10e KUP" for a grade that is not one of the eleven.
QString keupForGrade(const QString& grade);

inline const QString kBlackBelt = QStringLiteral("Noire");
inline const QString kFirstGrade = QStringLiteral("Blanche");
inline const QString kFirstKup = QStringLiteral("10e KUP");

// The Dan texts the member form stores: "1er Dan" to "10e Dan".
const QStringList& danLevels();
// The Dan values the promotion form stores: "1" to "10".
const QStringList& promotionDanValues();
// What the promotion form shows for a stored value: "1" gives "1er DAN".
QString promotionDanText(const QString& value);

// One item of the member form's "Grade / Dan" list.
struct GradeItem {
  QString text;
  QString value;
};
// The 21 items: the eleven grades, then the ten Dan texts.
const std::vector<GradeItem>& memberFormGradeItems();

// What a choice sets on the member.
struct GradeChoice {
  QString grade;
  QString kup;
  std::optional<QString> dan;
  friend bool operator==(const GradeChoice&, const GradeChoice&) = default;
};
// A value of the member form's list: a Dan text makes a black belt with an empty
// KUP; any other value is the grade with its KUP and no Dan.
GradeChoice memberFormChoice(const QString& value);
// The promotion form's choice: the grade with its KUP; the Dan only for "Noire".
GradeChoice promotionChoice(const QString& grade, const std::optional<QString>& dan);

// "Noire — <dan> DAN" for a black belt ("Noire" exactly) whose Dan is not blank;
// the grade as stored otherwise.
QString gradeLabel(const QString& grade, const std::optional<QString>& dan);

// Orders grade group labels: by position among the eleven grades, the other labels
// after them by their lower-case text. Negative, zero or positive.
int compareGradeLabels(const QString& a, const QString& b);

// ---- Ages ----

// Whole years from `birthDate` to `today`, one less before the birthday; negative
// for a birth date in the future.
std::int64_t calculateAge(const QDate& birthDate, const QDate& today = QDate::currentDate());
// The same with a floor at 0, as the member documents print it.
std::int64_t calculateAgeAtLeastZero(const QDate& birthDate, const QDate& today = QDate::currentDate());
// The member form's age: none until a birth date is chosen.
std::optional<std::int64_t> calculatedAge(const std::optional<QDate>& birthDate,
                                          const QDate& today = QDate::currentDate());

inline constexpr std::int64_t kAdultAge = 18;
inline bool isMinor(std::int64_t age) { return age < kAdultAge; }
inline bool isAdult(std::int64_t age) { return age >= kAdultAge; }
// The member form's tests: neither minor nor adult while the age is unknown.
inline bool isMinor(const std::optional<std::int64_t>& age) { return age && isMinor(*age); }
inline bool isAdult(const std::optional<std::int64_t>& age) { return age && isAdult(*age); }

// The members list's tile: "0 an", "1 an", "2 ans".
QString listAgeText(std::int64_t age);

// ---- Dates ----

// dd/MM/yyyy with the year as a plain number: 05/03/2026, 31/12/999.
QString formatDate(const QDate& date);
QString formatDate(const LocalDateTime& dateTime);

// ---- Members ----

// Compares lower-case full names code unit by code unit (no locale collation), so
// "É" comes after every plain letter. Negative, zero or positive.
int compareMembers(const Student& a, const Student& b);
// Sorts in that order; members with equal names keep their relative order.
void sortMembers(std::vector<Student>& members);
// The active members, in their order.
std::vector<Student> activeMembers(std::vector<Student> members);

}  // namespace models
