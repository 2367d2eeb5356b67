#pragma once

#include <QCoroTask>
#include <QObject>
#include <QAbstractItemModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <vector>

#include "models/student.h"
#include "pages/components/club_value.h"
#include "pages/grades/grades_rows_model.h"
#include "pages/members/student_value.h"
#include "pages/components/session_access.h"

namespace pages {

namespace grades {

// The members (in their order) whose lower-case full name, code, grade or KUP
// contains `query`, itself already trimmed and lowered; all of them when it is empty.
std::vector<models::Student> filterStudents(const std::vector<models::Student>& students, const QString& query);
// What the search looks at for each member: its full name, code, grade and KUP,
// lower-cased, in the members' order; made once per read instead of at each keystroke.
std::vector<std::array<QString, 4>> searchKeys(const std::vector<models::Student>& students);
// filterStudents over keys made by searchKeys for the same members.
std::vector<models::Student> filterStudents(const std::vector<models::Student>& students,
                                            const std::vector<std::array<QString, 4>>& keys, const QString& query);
// The positions, ascending, of the members whose keys (made by searchKeys) match
// `query` as filterStudents has it.
std::vector<int> matchingPositions(const std::vector<std::array<QString, 4>>& keys, const QString& query);
// The card's second line: code, grade label and KUP joined by " • ".
QString cardSubtitle(const models::Student& student);
// One card per member: { id, title, subtitle, initial }.
QVariantList cardRows(const std::vector<models::Student>& students);

}  // namespace grades

// The grades list: the club's active members, the search over name, code, grade and
// KUP, and the grade sheet each card opens.
class GradesPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club MEMBER m_club NOTIFY clubChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
  Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(int listedCount READ listedCount NOTIFY listChanged)
  // Why the last read failed; empty once one succeeded. No list shows then.
  Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)

 public:
  explicit GradesPageState(QObject* parent = nullptr) : QObject(parent), m_rows(new GradesRowsModel(this)) {}

  bool loading() const { return m_loading; }
  const QString& searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  GradesRowsModel* rowsModel() const { return m_rows; }
  int listedCount() const { return m_rows->rowCount(); }
  const QString& loadError() const { return m_loadError; }

  // The active members read, and those the search lists.
  const std::vector<models::Student>& students() const { return m_rows->members(); }
  std::vector<models::Student> listed() const { return m_rows->students(); }

  // Reads the members; the first read shows the progress indicator, a later one
  // (after a grade sheet closed) keeps the list on screen until it is done.
  Q_INVOKABLE void load();
  // Opens the grade sheet of the listed member with that identifier; the list reads
  // the members again when the sheet closes.
  Q_INVOKABLE void openStudent(const QString& id);

 Q_SIGNALS:
  void clubChanged();
  void loadingChanged();
  void searchChanged();
  void listChanged();

 private:
  QCoro::Task<void> readStudents(QString clubId, int generation);
  void rebuild();

  ClubValue m_club;
  bool m_loading = true;
  QString m_searchText;
  QString m_query;
  std::vector<std::array<QString, 4>> m_searchKeys;
  GradesRowsModel* m_rows;
  int m_generation = 0;
  QString m_loadError;
};

}  // namespace pages
