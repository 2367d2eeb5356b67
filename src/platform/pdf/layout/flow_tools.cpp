/*
 * Rewrites the repeat lists of already flowed pieces from a given index on. Pieces of one table or
 * headed body share one list, so each distinct list is rewritten once and that copy goes to every
 * piece that held it. Lists are replaced, never changed in place, because other pieces may still
 * share them.
 */
#include "platform/pdf/layout/flow_tools.h"

#include <atomic>
#include <map>

namespace pdf::layout {

namespace {

// Pieces of one table share their repeats; rewrite each shared list once.
template <typename Rewrite>
void rewriteRepeats(std::vector<FlowPiece>& pieces, std::size_t first, Rewrite rewrite) {
  // Keyed by the old list's address; null is a key too, so all pieces without repeats share one
  // result.
  std::map<const std::vector<Repeat>*, Repeats> done;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    const std::vector<Repeat>* key = pieces[i].repeats.get();
    auto found = done.find(key);
    if (found == done.end()) found = done.emplace(key, rewrite(pieces[i].repeats)).first;
    pieces[i].repeats = found->second;
  }
}

}  // namespace

void shiftPieces(std::vector<FlowPiece>& pieces, std::size_t first, qreal dx) {
  if (dx == 0) return;
  for (std::size_t i = first; i < pieces.size(); ++i) pieces[i].x += dx;
  rewriteRepeats(pieces, first, [dx](const Repeats& repeats) -> Repeats {
    if (!repeats) return nullptr;
    auto shifted = std::make_shared<std::vector<Repeat>>(*repeats);
    for (Repeat& repeat : *shifted) {
      auto moved = std::make_shared<std::vector<FlowPiece>>(*repeat.pieces);
      shiftPieces(*moved, 0, dx);
      repeat.pieces = moved;
    }
    return shifted;
  });
}

void addOuterRepeat(std::vector<FlowPiece>& pieces, std::size_t first, const Repeat& repeat) {
  rewriteRepeats(pieces, first, [&repeat](const Repeats& repeats) -> Repeats {
    auto combined = std::make_shared<std::vector<Repeat>>();
    combined->push_back(repeat);
    if (repeats) combined->insert(combined->end(), repeats->begin(), repeats->end());
    return combined;
  });
}

// The first id is 1, so no id equals the 0 that marks pieces outside any table.
std::uint64_t nextScopeId() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace pdf::layout
