// checks.hpp - the checked build's verification of the run without a trace
// (HOZZA_CHECKS): the table of the least slack held to every completion, and
// each row the run passes by held to the full search of its subtree, which
// is main.cpp's search itself.  A broken invariant ends the program
// (lib/problem.hpp's HOZZA_CHECK).  In any other build these do nothing.
#pragma once

#include "lib/memo.hpp"
#include "lib/pieces.hpp"
#include "state.hpp"

namespace checks {

#ifdef HOZZA_CHECKS
// The table against every completion (D2, D4, D11 of lib/need.hpp), for
// the sets from which a few columns are left, where that is quick, with
// the numbers the pieces hold where they hold them.
void table(const need::NeedTable& t, const need::Pieces& pieces, const problem::CostTable& tabla);

// Row j, which the run weighed in state before (it has a cost for column
// before.i and passes the cut) and left in state after: passedBy when it
// was turned down or settled, tableMade when the table of the least slack
// was made.  Held to R0 of program/untraced.cpp and, with the table, D3 of
// lib/need.hpp.
void row(const SearchState& before, const SearchState& after, int j, bool passedBy, bool tableMade);

// A piece of the memo of subtrees (lib/memo.hpp), kept as the search, in
// state at, leaves column at.i, which it entered with the running total
// `running`: held to the full search of that subtree at the two ends of its
// interval (M4 to M7), for subtrees of a few columns, the first few
// thousand.
void piece(const SearchState& at, std::int64_t running, const memo::Piece& p);
#else
inline void table(const need::NeedTable&, const need::Pieces&, const problem::CostTable&) {}
inline void row(const SearchState&, const SearchState&, int, bool, bool) {}
inline void piece(const SearchState&, std::int64_t, const memo::Piece&) {}
#endif

}  // namespace checks
