// bound.hpp - what the run without a trace consults to pass rows by whose
// subtrees cannot change its result: lower bounds on what the columns after
// the current one can still cost, all of them and up to a given column, and
// what settles a subtree without a visit.
//
// Nothing here reads or writes a stream, and nothing decides: the run
// without a trace (program/untraced.cpp) asks, and the tests hold every
// bound against brute force; the companion takes the cheapest assignment
// from the stages (lib/cheapest.hpp).  The
// parts, each opening with its invariants, numbered and cited by number:
//   bound/stage.hpp   stages and their shortest augmenting paths (S1-S7)
//   bound/paths.hpp   the backward paths of an exact stage (P1-P4)
//   bound/node.hpp    the nodes of the search, a column each (N1-N7)
//   bound/settle.hpp  settling a subtree: the walk to its first optimum (T1-T7)
// The proofs that the result stays the full search's stand beside the
// reasons in program/untraced.cpp; the table of the least slack each row set
// needs is lib/need.hpp (D1-D5), and what a subtree ends with, worked out
// from it, lib/pieces.hpp (D6-D10).
//
// Glossary: the words and letters the comments and proofs use.
//   the full search  the search as the trace shows it: every row that passes
//                    the tests of Jo_eset_kereses is stepped into
//   running total    koltsegLehetoseg: the cost of the columns before the
//                    current one; withRowJ is that with row j's cost
//   minKoltseg       the best total so far, also the bound; an improvement
//                    is a complete assignment below it, which replaces Y
//   slack            minKoltseg less the running total (lib/need.hpp)
//   stage            an assignment of some columns (from a node's column to
//                    the stage's last, then dummies) to the free rows, with
//                    its dual; exact when it is an optimal one (S5)
//   dummy            a column after the stage's last, at cost 0 for every
//                    row, that makes the stage square
//   potentials, dual u[c] for each column, v[r] for each row: never more than
//                    a pair's cost together (S1), equal to it where the
//                    column holds the row (S2)
//   reduced cost     a pair's cost less the potentials of its column and row
//   tight            a pair whose reduced cost is 0
//   value            the sum of a stage's potentials: its optimal cost when
//                    exact, a lower bound always (S3 to S5)
//   clamp            how a stage counts the costs of its last column, so
//                    that it bounds the running total before a negative cost
//                    there (S6)
//   augment          give a column a row along a shortest path of reduced
//                    costs
//   put off          take a column and row out of a stage without the
//                    augmenting path that would make it exact again
//   complete         give every column put off its augmenting path
//   the backward paths  the shortest paths from every column of an exact
//                    stage to one row, shared by every row of its column (P2)
//   node             what the search keeps for one column of its path (N1)
//   O                the lowest total below a row
//   A                the first assignment of total O in the search's order
//   the way          A's rows, column by column (T1)
//   a row passed over  one tried before A's row at a column of the way (T4)
//   P                the least lower bound of the rows passed over (T4)
//   settle           work out a subtree without stepping in: Skip (nothing
//                    there can improve), Settled (the full search would
//                    leave A), or Visit
//   stuck            a way that passes minKoltseg, or meets a row passed over
//                    that may total less than it (T6)
#pragma once

#include "bound/settle.hpp"
