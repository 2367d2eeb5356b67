#pragma once

#include <vector>

#include "platform/pdf/layout/node.h"
#include "platform/pdf/table.h"

namespace pdf::layout {

class TableNode : public Node {
 public:
  explicit TableNode(Table table);

  // A table takes all the width it is given.
  qreal naturalWidth() const override;
  std::shared_ptr<const Block> layout(qreal width, std::optional<qreal> height) const override;
  // One piece per row; the header rows are repeated on every page the rows continue
  // on. A row taller than a page can be cut between lines.
  void flow(qreal width, std::vector<FlowPiece>& out) const override;

 private:
  std::vector<qreal> columnWidths(qreal width) const;
  std::vector<std::shared_ptr<const Block>> layoutRows(qreal width) const;

  Table m_table;
  int m_columns = 0;
};

}  // namespace pdf::layout
