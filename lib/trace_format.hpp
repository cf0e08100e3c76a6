// trace_format.hpp - the trace of hozzarendeles, as the program writes it and
// as hozzarendeles-fa reads it: its labels.  Written once here, so that the
// two cannot drift apart; the limits of the problems it can describe are
// lib/problem.hpp's.
//
// Apart from the table echo and the bare words (Banner, Back), each trace
// line is a label immediately followed by one decimal integer; the spaces
// that begin Candidate and Check and the one that ends Which belong to them.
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
// The start of the one line a refused input writes after the banner.
constexpr std::string_view Refused = "hozzarendeles: ";

}  // namespace traceformat
