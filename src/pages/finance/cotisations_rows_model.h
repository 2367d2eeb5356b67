#pragma once

#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/student.h"
#include "pages/components/role_list_model.h"

namespace pages {

// The dues list's lines: the filters and figures first, then one line per member while
// the figures show. A line's texts are made when the list asks for them, and a change
// of month only tells the list which flags changed, so that a large club's month
// change costs the lines on screen, not one map per member.
class CotisationsRowsModel : public RoleListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the dues page")

 public:
  enum Role { KindRole = Qt::UserRole + 1, IdRole, TitleRole, SubtitleRole, AmountRole, PaidRole };

  explicit CotisationsRowsModel(QObject* parent = nullptr);

  // Shows the members of `students` (which outlives this model or the next reset), or
  // the first line alone when `members` is false.
  void reset(const std::vector<models::Student>* students, bool members, std::vector<bool> paid, QString amount);
  // The month changed: new flags for the same members and amount.
  void setPaid(std::vector<bool> paid);

  // The member lines' roles by name, as the view gets them.
  QVariantList memberLines() const;

 protected:
  int count() const override { return 1 + memberCount(); }
  QVariant value(int row, int role) const override;

 private:
  int memberCount() const;

  const std::vector<models::Student>* m_students = nullptr;
  bool m_members = false;
  std::vector<bool> m_paid;
  QString m_amount;
};

}  // namespace pages
