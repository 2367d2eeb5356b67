#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The members list's lines: a heading per grade, one per age block, then its members.
// The grouping is made once per read of the members; a search keeps the lines that
// still match where they are and tells the list which ones left or came back, so a
// keystroke neither rebuilds every line's texts nor makes the list start over. A
// line's texts are made when the list asks for them.
class StudentsRowsModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the members page")

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    IdRole,
    TitleRole,
    SubtitleRole,
    CountRole,
    IconRole,
    InitialRole,
    PhotoRole
  };

  explicit StudentsRowsModel(QObject* parent = nullptr);

  // Groups `students` (which outlive this model or the next reset) as of `today` and
  // shows those matching `query` (normalised); the list starts over.
  void reset(const std::vector<models::Student>* students, const QString& query, const QDate& today);
  // Shows the members matching another normalised query.
  void filter(const QString& query);

  // The members shown, in the order of the members read.
  std::vector<models::Student> listed() const;
  int listedCount() const { return m_listedCount; }

 protected:
  int count() const override { return static_cast<int>(m_shown.size()); }
  QVariant value(int row, int role) const override;

 private:
  enum class Kind : quint8 { Grade, Block, Member };
  struct Line {
    Kind kind = Kind::Member;
    bool minors = false;
    int label = -1;    // the grade's label, for a heading
    int student = -1;  // the member, for a member line
    int heading = -1;  // the lines a member counts in: its block's, whose own is its grade's
  };

  // Which lines of m_lines a query shows, and the headings' counts.
  struct Shown {
    std::vector<int> lines;
    std::vector<int> counts;  // by line of m_lines
    int members = 0;
  };
  Shown shownFor(const QString& query) const;
  void lowerSearchKeys(const QString& query);

  const std::vector<models::Student>* m_students = nullptr;
  std::vector<std::array<QString, 21>> m_searchKeys;
  QStringList m_labels;
  std::vector<Line> m_lines;  // every member, grouped
  QDate m_today;
  std::vector<int> m_shown;  // lines of m_lines, in order
  std::vector<int> m_counts;
  int m_listedCount = 0;
};

}  // namespace pages
