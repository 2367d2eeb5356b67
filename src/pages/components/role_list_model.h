#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

namespace pages {

// What the pages' list models share: a flat list whose roles are a fixed table of
// names, and a row's value made when the view asks for that one role. A subclass says
// how many rows it has and what one role of one row is.
class RoleListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  int rowCount(const QModelIndex& parent = {}) const final { return parent.isValid() ? 0 : count(); }
  QVariant data(const QModelIndex& index, int role) const final;
  QHash<int, QByteArray> roleNames() const final { return m_names; }

  // One row's roles by name, as the view gets them.
  QVariantMap rowMap(int row) const;
  // Every row's roles by name.
  QVariantList rowMaps() const;

 protected:
  // `names` is the subclass's table of roles, made once with the model.
  explicit RoleListModel(QHash<int, QByteArray> names, QObject* parent = nullptr)
      : QAbstractListModel(parent), m_names(std::move(names)) {}

  virtual int count() const = 0;
  // The value of a role of the table for a row within the count.
  virtual QVariant value(int row, int role) const = 0;

  // For a list that shows some of its lines: `shown` holds the lines shown, in
  // ascending order, one per row. It becomes `next` (ascending too), the lines that
  // left removed and those that came inserted, each run in one step, so that a line
  // shown before and after keeps its row's item and the list its place.
  void showLines(std::vector<int>& shown, const std::vector<int>& next);

 private:
  const QHash<int, QByteArray> m_names;
};

}  // namespace pages
