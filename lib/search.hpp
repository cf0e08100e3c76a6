// search.hpp - the search of hozzarendeles, main.cpp's own, for what runs it
// besides the program: the companion's replay of a trace and its bounds
// compared, and the checked build's full search of a subtree.  main.cpp
// holds the search first and the program after it, which it leaves out
// where HOZZA_SEARCH_ONLY is defined.
#pragma once

#define HOZZA_SEARCH_ONLY
#include "main.cpp"
#undef HOZZA_SEARCH_ONLY
