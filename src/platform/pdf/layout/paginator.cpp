#include "platform/pdf/layout/paginator.h"

#include <algorithm>

namespace pdf::layout {

namespace {

constexpr qreal kEpsilon = 0.01;
// Page counts settle in two passes unless a header's height depends on the count.
constexpr int kMaxPasses = 4;

std::shared_ptr<const Block> build(const PageBuilder& builder, const PageContext& context, qreal width) {
  if (!builder) return nullptr;
  const Element element = builder(context);
  if (element.isNull()) return nullptr;
  return element.node()->layout(width, std::nullopt);
}

// Only the first and the last block of a table on a page close it with its outside
// border.
void markRuns(std::vector<LaidPage::Placed>& blocks, const std::vector<std::uint64_t>& runs) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (runs[i] == 0) continue;
    blocks[i].context.firstInRun = i == 0 || runs[i - 1] != runs[i];
    blocks[i].context.lastInRun = i + 1 == blocks.size() || runs[i + 1] != runs[i];
  }
}

}  // namespace

Paginator::Paginator(const Document& document) {
  for (const Document::Section& section : document.sections()) {
    Prepared prepared{&section, {}};
    if (const auto* flow = std::get_if<MultiPage>(&section)) {
      const qreal width = flow->format.contentRect().width();
      for (const Element& element : flow->body) {
        if (!element.isNull()) element.node()->flow(width, prepared.pieces);
      }
    }
    m_prepared.push_back(std::move(prepared));
  }
}

std::vector<LaidPage> Paginator::run() {
  int assumed = 1;
  std::vector<LaidPage> pages = paginate(assumed);
  for (int pass = 1; pass < kMaxPasses && static_cast<int>(pages.size()) != assumed; ++pass) {
    assumed = static_cast<int>(pages.size());
    pages = paginate(assumed);
  }
  const int count = static_cast<int>(pages.size());
  if (count != assumed) {
    // Still unsettled: keep the bodies where they are and rebuild headers and
    // footers with the count found.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      LaidPage& page = pages[i];
      const PageContext context{static_cast<int>(i) + 1, count};
      const qreal width = page.format.contentRect().width();
      std::visit(
          [&](const auto& section) {
            page.header = build(section.header, context, width);
            page.footer = build(section.footer, context, width);
          },
          *m_prepared[page.section].section);
    }
  }
  return pages;
}

LaidPage Paginator::startPage(const PageFormat& format, const PageBuilder& header, const PageBuilder& footer,
                              const PageContext& context) const {
  LaidPage page;
  page.format = format;
  const QRectF content = format.contentRect();
  page.header = build(header, context, content.width());
  page.footer = build(footer, context, content.width());
  const qreal top = content.top() + (page.header ? page.header->height() : 0);
  const qreal bottom = content.bottom() - (page.footer ? page.footer->height() : 0);
  page.body = QRectF(content.left(), top, content.width(), std::max<qreal>(0, bottom - top));
  return page;
}

std::vector<LaidPage> Paginator::paginate(int pageCount) const {
  std::vector<LaidPage> pages;
  for (std::size_t index = 0; index < m_prepared.size(); ++index) {
    const Prepared& prepared = m_prepared[index];
    const std::size_t first = pages.size();
    if (const auto* single = std::get_if<Page>(prepared.section)) {
      placeSingle(*single, pageCount, pages);
    } else {
      placeFlow(std::get<MultiPage>(*prepared.section), prepared.pieces, pageCount, pages);
    }
    for (std::size_t i = first; i < pages.size(); ++i) pages[i].section = index;
  }
  return pages;
}

void Paginator::placeSingle(const Page& section, int pageCount, std::vector<LaidPage>& pages) const {
  const PageContext context{static_cast<int>(pages.size()) + 1, pageCount};
  LaidPage page = startPage(section.format, section.header, section.footer, context);
  if (!section.content.isNull()) {
    auto block = section.content.node()->layout(page.body.width(), page.body.height());
    const bool clipped = block->height() > page.body.height() + kEpsilon;
    page.blocks.push_back({std::move(block), page.body.topLeft(), PaintContext{}, clipped});
  }
  pages.push_back(std::move(page));
}

namespace {

bool inScope(const FlowPiece& piece, std::uint64_t scope) {
  if (!piece.repeats) return false;
  return std::any_of(piece.repeats->begin(), piece.repeats->end(),
                     [scope](const Repeat& repeat) { return repeat.scope == scope; });
}

}  // namespace

void Paginator::placeFlow(const MultiPage& section, const std::vector<FlowPiece>& pieces, int pageCount,
                          std::vector<LaidPage>& pages) const {
  std::size_t next = 0;
  // The part of pieces[next] still to place after it was cut at a page's foot.
  std::optional<FlowPiece> rest;
  do {
    const PageContext context{static_cast<int>(pages.size()) + 1, pageCount};
    LaidPage page = startPage(section.format, section.header, section.footer, context);
    const qreal bottom = page.body.bottom();
    const qreal pageRoom = page.body.height();
    qreal y = page.body.top();
    std::vector<std::uint64_t> runs;
    auto place = [&](const FlowPiece& piece) {
      const bool clipped = y + piece.block->height() > bottom + kEpsilon;
      page.blocks.push_back({piece.block, QPointF(page.body.left() + piece.x, y), PaintContext{}, clipped});
      runs.push_back(piece.run);
      y += piece.block->height();
      return clipped;
    };
    // Cut only what no page could hold whole; the rest moves whole to a fresh page.
    auto oversized = [&](const FlowPiece& piece) { return piece.block->height() > pageRoom + kEpsilon; };
    // Whether the pieces from `k` on that keep with their next find room: a piece no
    // page can hold counts by the part of it that fits.
    auto chainFits = [&](std::size_t k, qreal room) {
      for (; k < pieces.size(); ++k) {
        const FlowPiece& piece = pieces[k];
        const qreal h = piece.block->height();
        if (h > room + kEpsilon) return oversized(piece) && piece.block->split(room).has_value();
        room -= h;
        if (!piece.keepWithNext) return true;
      }
      return true;
    };

    // What goes on from the page before starts again with its headings and header
    // rows, outermost first.
    if (next < pieces.size() && pieces[next].repeats && (rest || next > 0)) {
      for (const Repeat& repeat : *pieces[next].repeats) {
        if (rest || inScope(pieces[next - 1], repeat.scope)) {
          for (const FlowPiece& header : *repeat.pieces) place(header);
        }
      }
    }

    // Each page takes at least a part of one piece of its own, so the flow always
    // ends: a piece that can be cut nowhere and is taller than a fresh page is placed
    // anyway and cut at the foot.
    bool placedOwn = false;
    while (next < pieces.size()) {
      const FlowPiece& piece = rest ? *rest : pieces[next];
      const qreal room = bottom - y;
      if (piece.block->height() <= room + kEpsilon) {
        if (placedOwn && piece.keepWithNext && next + 1 < pieces.size() &&
            !chainFits(next + 1, room - piece.block->height())) {
          break;
        }
        place(piece);
        rest.reset();
        ++next;
        placedOwn = true;
        continue;
      }
      if (!placedOwn || oversized(piece)) {
        if (auto parts = piece.block->split(room); parts && parts->head && parts->tail) {
          FlowPiece head = piece;
          head.block = parts->head;
          FlowPiece tail = piece;
          tail.block = parts->tail;
          place(head);
          rest = std::move(tail);
          placedOwn = true;
          break;
        }
        if (!placedOwn) {
          place(piece);
          rest.reset();
          ++next;
          break;
        }
      }
      if (piece.gap) ++next;  // room between two pieces means nothing across a page break
      break;
    }
    markRuns(page.blocks, runs);
    pages.push_back(std::move(page));
  } while (next < pieces.size());
}

}  // namespace pdf::layout
