#pragma once

#include <vector>

#include "platform/pdf/layout/node.h"
#include "platform/pdf/page_format.h"

namespace pdf::layout {

// One page placed: blocks at positions in points from the page's top-left corner.
struct LaidPage {
  struct Placed {
    std::shared_ptr<const Block> block{};
    QPointF position{};
    PaintContext context{};
    bool clipped = false;  // taller than the room left: cut at the body's foot
  };

  PageFormat format;
  std::size_t section = 0;  // the document section the page belongs to
  QRectF body;  // the room between header and footer
  std::shared_ptr<const Block> header;  // at the top of the content area
  std::shared_ptr<const Block> footer;  // at its foot
  std::vector<Placed> blocks;
};

}  // namespace pdf::layout
