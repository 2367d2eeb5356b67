/*
 * Wraps a models::Student so QML can hold and pass it as a value type, exposing only its
 * identifier and full name as properties. The static helpers turn a member vector into a
 * QVariantList of these values and back again. This lets member lists travel inside page routes
 * and return as members.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/student.h"

namespace pages {

// A member handed from page to page as a QML value. An empty identifier is no member.
class StudentValue {
  Q_GADGET
  QML_VALUE_TYPE(studentValue)
  Q_PROPERTY(QString id READ id CONSTANT)
  Q_PROPERTY(QString fullName READ fullName CONSTANT)

 public:
  StudentValue() = default;
  explicit StudentValue(models::Student student) : m_student(std::move(student)) {}

  const QString& id() const { return m_student.id; }
  QString fullName() const { return m_student.fullName(); }
  const models::Student& student() const { return m_student; }
  // A default-constructed value has an empty id, which is exactly what isEmpty tests.
  bool isEmpty() const { return m_student.id.isEmpty(); }

  friend bool operator==(const StudentValue&, const StudentValue&) = default;

  static QVariantList toList(const std::vector<models::Student>& students) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(students.size()));
    for (const models::Student& s : students) list.append(QVariant::fromValue(StudentValue(s)));
    return list;
  }
  static std::vector<models::Student> fromList(const QVariantList& list) {
    std::vector<models::Student> students;
    for (const QVariant& v : list)
      if (v.canConvert<StudentValue>()) students.push_back(v.value<StudentValue>().student());
    return students;
  }

 private:
  models::Student m_student;
};

}  // namespace pages
