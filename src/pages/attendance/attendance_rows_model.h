#pragma once

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <vector>

namespace pages {

// The sheet's lines, one per listed member. The statuses stay with the page's state,
// which this model asks for them; a change of one status redraws that line alone, so
// the list keeps its place while the officer works through it.
class AttendanceRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, StatusLabelRole, StatusColorRole, ChoiceRole };

  struct Row {
    QString id;
    QString name;
  };

  using StatusOf = std::function<QString(const QString& id)>;

  explicit AttendanceRowsModel(StatusOf statusOf, QObject* parent = nullptr)
      : QAbstractListModel(parent), m_statusOf(std::move(statusOf)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The lines with their lookup by member, which a large club's sheet makes off the
  // window's thread.
  struct Lines {
    std::vector<Row> rows;
    QHash<QString, int> index;
  };
  static Lines lines(std::vector<Row> rows);

  void setRows(std::vector<Row> rows) { setLines(lines(std::move(rows))); }
  void setLines(Lines lines);
  const std::vector<Row>& rows() const { return m_rows; }
  // The line of the member, or -1.
  int indexOf(const QString& id) const;
  // The statuses have moved: redraw them.
  void refresh(int row);
  void refreshAll();

 private:
  StatusOf m_statusOf;
  std::vector<Row> m_rows;
  QHash<QString, int> m_index;
};

}  // namespace pages
