#pragma once

// A list model's rows as the view reads them: each row's roles by name.
#include <QAbstractItemModel>
#include <QVariantList>
#include <QVariantMap>

namespace uitest {

inline QVariantMap modelRow(const QAbstractItemModel& model, int row) {
  QVariantMap line;
  const QHash<int, QByteArray> names = model.roleNames();
  for (auto it = names.cbegin(); it != names.cend(); ++it)
    line.insert(QString::fromLatin1(it.value()), model.data(model.index(row, 0), it.key()));
  return line;
}

inline QVariantList modelRows(const QAbstractItemModel& model) {
  QVariantList rows;
  for (int row = 0; row < model.rowCount(); ++row) rows.append(modelRow(model, row));
  return rows;
}

}  // namespace uitest
