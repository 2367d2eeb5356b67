#pragma once

#include <cstddef>
#include <vector>

#include "platform/pdf/layout/node.h"

namespace pdf::layout {

// Moves the pieces from `first` on, and what they repeat, `dx` to the right.
void shiftPieces(std::vector<FlowPiece>& pieces, std::size_t first, qreal dx);

// Puts `repeat` before what the pieces from `first` on already repeat.
void addOuterRepeat(std::vector<FlowPiece>& pieces, std::size_t first, const Repeat& repeat);

// A new scope for a table's or a headed body's pieces.
std::uint64_t nextScopeId();

}  // namespace pdf::layout
