#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <exception>
#include <optional>
#include <vector>

#include "models/student.h"
#include "platform/store/document_store.h"
#include "pages/components/club_value.h"
#include "pages/members/student_value.h"
#include "pages/members/students_rows_model.h"
#include "pages/components/session_access.h"

namespace pages {

namespace members {

// One age block of a grade section: the minors or the adults, in member order.
struct AgeBlock {
  bool minors = true;
  std::vector<models::Student> students;
};

// The members of one grade label, minors first; a block without member is left out.
struct GradeSection {
  QString label;
  std::vector<AgeBlock> blocks;
  int count = 0;
};

// The search field's text as the list filters by it: trimmed, lower case.
QString normalizedQuery(const QString& text);
// A member's searched texts, lower case.
using SearchKeys = std::array<QString, 21>;
SearchKeys searchKeys(const models::Student& student);
// Whether one of the texts contains `query`.
bool matches(const SearchKeys& keys, const QString& query);
// The members (in their order) of which one searched text contains `query`;
// all of them for an empty query.
std::vector<models::Student> filterStudents(const std::vector<models::Student>& students, const QString& query);
// The trimmed grade, "Grade non renseigné" when blank; the Dan plays no part.
QString gradeLabelOf(const models::Student& student);
// A grade section as positions in the members given.
struct IndexSection {
  QString label;
  std::vector<std::pair<bool, std::vector<std::size_t>>> blocks;  // minors or not, members
};
std::vector<IndexSection> groupIndices(const std::vector<models::Student>& students,
                                       const QDate& today = QDate::currentDate());
// Sections in grade order, each split by age into minors and adults.
std::vector<GradeSection> groupStudents(const std::vector<models::Student>& students,
                                        const QDate& today = QDate::currentDate());
// The whole description of a caught error, as the messages append it.
QString errorText(const std::exception_ptr& error);
// "1 élève", "2 élèves".
QString countText(qsizetype count);
// "Matricule : <code>  •  <age>\nKUP : <kup><dan>".
QString tileSubtitle(const models::Student& student, const QDate& today = QDate::currentDate());
// The first name's first character in upper case, "?" without first name.
QString avatarInitial(const models::Student& student);
// The photo address when it is a web address, else the empty text.
QString networkPhoto(const models::Student& student);

}  // namespace members

// The members list: one read of the club's members, the search, the grouping by
// grade and age, and the actions of its buttons.
class StudentsPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(int role MEMBER m_role NOTIFY roleChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  // Why the last read failed; empty once one succeeded. The list is not shown then.
  Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
  Q_PROPERTY(QString query READ query NOTIFY searchChanged)
  Q_PROPERTY(QString countText READ headerCountText NOTIFY studentsChanged)
  Q_PROPERTY(pages::StudentsRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int listedCount READ listedCount NOTIFY listChanged)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY searchChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY searchChanged)

 public:
  explicit StudentsPageState(QObject* parent = nullptr) : QObject(parent), m_rows(new StudentsRowsModel(this)) {}

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }
  bool loading() const { return m_loading; }
  const QString& searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  const QString& query() const { return m_query; }
  // No count for members that could not be read.
  QString headerCountText() const {
    return m_loadError.isEmpty() ? members::countText(static_cast<qsizetype>(m_students.size())) : QString();
  }
  const QString& loadError() const { return m_loadError; }
  StudentsRowsModel* rows() const { return m_rows; }
  int listedCount() const { return m_rows->listedCount(); }
  QString emptyTitle() const;
  QString emptyText() const;

  const std::vector<models::Student>& students() const { return m_students; }
  std::vector<models::Student> listed() const { return m_rows->listed(); }

  // Starts a read of the members; a read overtaken by a newer one is dropped.
  Q_INVOKABLE void load();
  // The loaded member with that identifier (none: an empty value).
  Q_INVOKABLE pages::StudentValue student(const QString& id) const;
  Q_INVOKABLE void addStudent();
  Q_INVOKABLE void editStudent(const pages::StudentValue& student);
  Q_INVOKABLE void openMultipleMessaging();
  Q_INVOKABLE void printGroup();
  Q_INVOKABLE void saveGroupPdf();

 Q_SIGNALS:
  void clubChanged();
  void roleChanged();
  void loadingChanged();
  void searchChanged();
  void studentsChanged();
  void listChanged();

 private:
  QCoro::Task<void> readStudents(QString clubId, int generation);
  QCoro::Task<void> printListed(std::vector<models::Student> students);
  QCoro::Task<void> saveListed(std::vector<models::Student> students);
  void openForm(const QVariantMap& properties);
  void setLoading(bool loading);
  // The members changed: group them again.
  void rebuild();
  // The query changed.
  void refilter();

  ClubValue m_club;
  int m_role = 0;
  bool m_loading = true;
  QString m_searchText;
  QString m_query;
  std::vector<models::Student> m_students;
  StudentsRowsModel* m_rows;
  int m_generation = 0;
  QString m_loadError;
};

}  // namespace pages
