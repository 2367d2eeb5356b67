#pragma once

#include <QAbstractListModel>
#include <vector>

#include "models/student.h"

namespace pages {

// The grades list's cards, one per listed member. A card's texts are made when the
// view asks for them, so a club of thousands costs only the cards on screen.
class GradesRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, InitialRole };

  explicit GradesRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setStudents(std::vector<models::Student> students);
  const std::vector<models::Student>& students() const { return m_students; }

 private:
  std::vector<models::Student> m_students;
};

}  // namespace pages
