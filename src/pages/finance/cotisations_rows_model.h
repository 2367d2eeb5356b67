#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/student.h"

namespace pages {

// The dues list's lines: the filters and figures first, then one line per member while
// the figures show. A line's texts are made when the list asks for them, and a change
// of month only tells the list which flags changed, so that a large club's month
// change costs the lines on screen, not one map per member.
class CotisationsRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the dues page")

 public:
  enum Role { KindRole = Qt::UserRole + 1, IdRole, TitleRole, SubtitleRole, AmountRole, PaidRole };

  explicit CotisationsRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Shows the members of `students` (which outlives this model or the next reset), or
  // the first line alone when `members` is false.
  void reset(const std::vector<models::Student>* students, bool members, std::vector<bool> paid, QString amount);
  // The month changed: new flags for the same members and amount.
  void setPaid(std::vector<bool> paid);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The member lines' roles by name, as the view gets them.
  QVariantList memberLines() const;

 private:
  int memberCount() const;

  const std::vector<models::Student>* m_students = nullptr;
  bool m_members = false;
  std::vector<bool> m_paid;
  QString m_amount;
};

}  // namespace pages
