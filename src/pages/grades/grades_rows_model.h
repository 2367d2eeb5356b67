#pragma once

#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The grades list's cards, one per listed member. A card's texts are made when the
// view asks for them, so a club of thousands costs only the cards on screen. A
// search keeps the cards that still match where they are and tells the list which
// ones left or came back, so a keystroke neither copies the members nor makes the
// list start over.
class GradesRowsModel : public RoleListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, InitialRole };

  explicit GradesRowsModel(QObject* parent = nullptr);

  // Holds `members` and shows those at `shown` (ascending positions); the list starts
  // over. Gives back the members held before.
  std::vector<models::Student> reset(std::vector<models::Student> members, std::vector<int> shown);
  // Shows the members at other positions (ascending).
  void show(const std::vector<int>& shown);

  // Every member held, shown or not.
  const std::vector<models::Student>& members() const { return m_members; }
  // The members shown, in order.
  std::vector<models::Student> students() const;

 protected:
  int count() const override { return static_cast<int>(m_shown.size()); }
  QVariant value(int row, int role) const override;

 private:
  std::vector<models::Student> m_members;
  std::vector<int> m_shown;  // positions in m_members
};

}  // namespace pages
