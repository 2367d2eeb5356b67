/*
 * Holds the belt and Dan tables and the member rules built on them. Every list is a function-local
 * static built on its first call from kupByGrade, so colourGrades, kupOfGrade and the form items
 * all follow the order of that one table. The age functions take today as a parameter, so they can
 * be tested with a fixed date.
 */
#include "models/belt_grades.h"

#include <algorithm>

#include "models/text_rules.h"

namespace models {

// Both "Rouge-Noire" and "Noire" map to "1er KUP". Looking up either grade therefore gives the
// same KUP text.
const std::vector<std::pair<QString, QString>>& kupByGrade() {
  static const std::vector<std::pair<QString, QString>> table{
      {QStringLiteral("Blanche"), QStringLiteral("10e KUP")},
      {QStringLiteral("Blanche-Jaune"), QStringLiteral("9e KUP")},
      {QStringLiteral("Jaune"), QStringLiteral("8e KUP")},
      {QStringLiteral("Jaune-Verte"), QStringLiteral("7e KUP")},
      {QStringLiteral("Verte"), QStringLiteral("6e KUP")},
      {QStringLiteral("Verte-Bleue"), QStringLiteral("5e KUP")},
      {QStringLiteral("Bleue"), QStringLiteral("4e KUP")},
      {QStringLiteral("Bleue-Rouge"), QStringLiteral("3e KUP")},
      {QStringLiteral("Rouge"), QStringLiteral("2e KUP")},
      {QStringLiteral("Rouge-Noire"), QStringLiteral("1er KUP")},
      {QStringLiteral("Noire"), QStringLiteral("1er KUP")},
  };
  return table;
}

const QStringList& colourGrades() {
  // Built from kupByGrade, so the index of a grade here matches its row in the table.
  static const QStringList grades = [] {
    QStringList list;
    for (const auto& [grade, kup] : kupByGrade()) list << grade;
    return list;
  }();
  return grades;
}

std::optional<QString> kupOfGrade(const QString& grade) {
  for (const auto& [name, kup] : kupByGrade()) {
    if (name == grade) return kup;
  }
  return std::nullopt;
}

// A grade not in the table, such as "Orange", gets "10e KUP".
QString keupForGrade(const QString& grade) { return kupOfGrade(grade).value_or(kFirstKup); }

namespace {
// Gives "1er" for 1 and the number followed by "e" for any other value, so 3 gives "3e".
QString ordinal(int n) { return n == 1 ? QStringLiteral("1er") : QString::number(n) + u'e'; }
}  // namespace

const QStringList& danLevels() {
  static const QStringList levels = [] {
    QStringList list;
    for (int n = 1; n <= 10; ++n) list << ordinal(n) + QStringLiteral(" Dan");
    return list;
  }();
  return levels;
}

const QStringList& promotionDanValues() {
  static const QStringList values = [] {
    QStringList list;
    for (int n = 1; n <= 10; ++n) list << QString::number(n);
    return list;
  }();
  return values;
}

QString promotionDanText(const QString& value) {
  bool ok = false;
  const int n = value.toInt(&ok);
  // Text that is not a number, and numbers below 1, come back unchanged: "abc" gives "abc", "0"
  // gives "0", and "3" gives "3e DAN".
  if (!ok || n < 1) return value;
  return ordinal(n) + QStringLiteral(" DAN");
}

const std::vector<GradeItem>& memberFormGradeItems() {
  static const std::vector<GradeItem> items = [] {
    std::vector<GradeItem> list;
    for (const auto& [grade, kup] : kupByGrade()) {
      // The black belt item shows "Noire → choisir le Dan" in place of a KUP, while the others
      // show the grade and its KUP, as in "Jaune → 8e KUP". The value is always the bare grade.
      const QString text = grade == kBlackBelt ? grade + QStringLiteral(" \u2192 choisir le Dan")
                                               : grade + QStringLiteral(" \u2192 ") + kup;
      list.push_back({text, grade});
    }
    for (const QString& dan : danLevels()) list.push_back({dan, dan});
    return list;
  }();
  return items;
}

GradeChoice memberFormChoice(const QString& value) {
  // Dan texts are matched exactly against danLevels, and a match makes the grade "Noire".
  if (danLevels().contains(value)) return {kBlackBelt, QString(), value};
  return {value, keupForGrade(value), std::nullopt};
}

GradeChoice promotionChoice(const QString& grade, const std::optional<QString>& dan) {
  // A Dan passed with any grade other than exactly "Noire" is dropped.
  return {grade, keupForGrade(grade), grade == kBlackBelt ? dan : std::nullopt};
}

QString gradeLabel(const QString& grade, const std::optional<QString>& dan) {
  if (grade == kBlackBelt && dan && !text::isBlank(*dan)) {
    return grade + QStringLiteral(" \u2014 ") + *dan + QStringLiteral(" DAN");
  }
  return grade;
}

int compareGradeLabels(const QString& a, const QString& b) {
  const qsizetype ia = colourGrades().indexOf(a);
  const qsizetype ib = colourGrades().indexOf(b);
  // Both labels are known grades, so they compare by table position: "Blanche" comes before
  // "Jaune".
  if (ia >= 0 && ib >= 0) return ia < ib ? -1 : (ia > ib ? 1 : 0);
  // A known grade comes before any unknown label.
  if (ia >= 0) return -1;
  if (ib >= 0) return 1;
  // Neither label is a known grade, so they compare by lower-cased text, code unit by code unit.
  return QString::compare(text::lowerCased(a), text::lowerCased(b), Qt::CaseSensitive);
}

std::int64_t calculateAge(const QDate& birthDate, const QDate& today) {
  // Birth 2010-03-06 and today 2026-03-05 give 16, and the birthday is not yet reached, so the
  // result is 15.
  std::int64_t age = static_cast<std::int64_t>(today.year()) - birthDate.year();
  if (today.month() < birthDate.month() ||
      (today.month() == birthDate.month() && today.day() < birthDate.day())) {
    --age;
  }
  return age;
}

std::int64_t calculateAgeAtLeastZero(const QDate& birthDate, const QDate& today) {
  return std::max<std::int64_t>(0, calculateAge(birthDate, today));
}

std::optional<std::int64_t> calculatedAge(const std::optional<QDate>& birthDate, const QDate& today) {
  // A missing or invalid date gives no age.
  if (!birthDate || !birthDate->isValid()) return std::nullopt;
  return calculateAge(*birthDate, today);
}

QString listAgeText(std::int64_t age) {
  // Every age up to 1, including negative ones, takes the singular " an".
  return QString::number(age) + (age <= 1 ? QStringLiteral(" an") : QStringLiteral(" ans"));
}

QString formatDate(const QDate& date) {
  // Day and month are padded to two digits and the year is not: 5 March 2026 gives "05/03/2026".
  return QStringLiteral("%1/%2/%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

QString formatDate(const LocalDateTime& dateTime) { return formatDate(dateTime.date()); }

int compareMembers(const Student& a, const Student& b) {
  return QString::compare(text::lowerCased(a.fullName()), text::lowerCased(b.fullName()), Qt::CaseSensitive);
}

void sortMembers(std::vector<Student>& members) {
  // Lower each name once rather than at every comparison.
  std::vector<std::pair<QString, std::size_t>> keys;
  keys.reserve(members.size());
  // Each key keeps the member's original index, so after sorting the members can be moved by
  // index; each index appears once, so each member is moved exactly once.
  for (std::size_t i = 0; i < members.size(); ++i) keys.emplace_back(text::lowerCased(members[i].fullName()), i);
  // The stable sort keeps members with equal lower-cased names in their input order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
    return QString::compare(x.first, y.first, Qt::CaseSensitive) < 0;
  });
  std::vector<Student> sorted;
  sorted.reserve(members.size());
  for (const auto& [key, index] : keys) sorted.push_back(std::move(members[index]));
  members = std::move(sorted);
}

std::vector<Student> activeMembers(std::vector<Student> members) {
  // Removes the inactive members in place and keeps the order of the rest.
  std::erase_if(members, [](const Student& s) { return !s.active; });
  return members;
}

}  // namespace models
