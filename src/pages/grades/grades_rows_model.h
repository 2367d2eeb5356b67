#pragma once

#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The grades list's cards, one per listed member. A card's texts are made when the
// view asks for them, so a club of thousands costs only the cards on screen.
class GradesRowsModel : public RoleListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, InitialRole };

  explicit GradesRowsModel(QObject* parent = nullptr);

  void setStudents(std::vector<models::Student> students);
  const std::vector<models::Student>& students() const { return m_students; }

 protected:
  int count() const override { return static_cast<int>(m_students.size()); }
  QVariant value(int row, int role) const override;

 private:
  std::vector<models::Student> m_students;
};

}  // namespace pages
