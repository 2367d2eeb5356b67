#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "pages/components/role_list_model.h"

namespace pages {

// The sheet's lines, one per listed member. The statuses stay with the page's state,
// which this model asks for them; a change of one status redraws that line alone, so
// the list keeps its place while the officer works through it.
class AttendanceRowsModel : public RoleListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, StatusLabelRole, StatusColorRole, ChoiceRole };

  struct Row {
    QString id;
    QString name;
  };

  using StatusOf = std::function<QString(const QString& id)>;

  explicit AttendanceRowsModel(StatusOf statusOf, QObject* parent = nullptr);

  // The lines with their lookup by member, which a large club's sheet makes off the
  // window's thread.
  struct Lines {
    std::vector<Row> rows;
    QHash<QString, int> index;
  };
  static Lines lines(std::vector<Row> rows);

  void setRows(std::vector<Row> rows) { setLines(lines(std::move(rows))); }
  // Shows `lines`; gives back the lines shown before.
  Lines setLines(Lines lines);
  const std::vector<Row>& rows() const { return m_rows; }
  // The line of the member, or -1.
  int indexOf(const QString& id) const;
  // The statuses have moved: redraw them.
  void refresh(int row);
  void refreshAll();

 protected:
  int count() const override { return static_cast<int>(m_rows.size()); }
  QVariant value(int row, int role) const override;

 private:
  StatusOf m_statusOf;
  std::vector<Row> m_rows;
  QHash<QString, int> m_index;
};

}  // namespace pages
