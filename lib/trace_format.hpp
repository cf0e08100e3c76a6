// trace_format.hpp - the trace of hozzarendeles, as the program writes it and
// as hozzarendeles-fa reads it: its labels.  Written once here, so that the
// two cannot drift apart; the limits of the problems it can describe are
// lib/problem.hpp's.
//
// After the banner comes the echo of the table: rows 0..N, a line each, of
// the values of columns 0..M, each value followed by EchoAfter; then an
// empty line.  Apart from the echo and the bare words (Banner, Back), each
// trace line is a label immediately followed by one decimal integer; the
// spaces that begin Candidate and Check and the one that ends Which belong to
// them.  The companion sends the labels to its page as data (fa/page.cpp),
// and the rest of this beside them, so that the page reads and writes the
// trace by them.
#pragma once

#include <string_view>

namespace traceformat {

constexpr std::string_view Banner = "Feloz";               // the first line of every run
constexpr std::string_view Column = "i:";                  // the current column
constexpr std::string_view Running = "koltsegLehetoseg:";  // the running cost
constexpr std::string_view Candidate = " j:";              // a row considered for the column
constexpr std::string_view Check = "  k:";                 // the row compared with column k's
constexpr std::string_view Which = "melyik: ";             // the row that takes the column
constexpr std::string_view Back = "vissza";                // no row left: a step back
constexpr std::string_view Complete = "ITT";               // a complete assignment and its total
constexpr std::string_view EchoAfter = "\t";    // after each value of the echo
constexpr std::string_view EchoAfterName = "TAB";  // what messages call it
// The start of the one line a refused input writes after the banner.
constexpr std::string_view Refused = "hozzarendeles: ";

}  // namespace traceformat
