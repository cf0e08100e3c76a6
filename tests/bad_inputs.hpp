// The table of bad inputs: each with the message that refuses it.  Also
// written out by hozza-test-inputs (inputs.cpp) for the tests of the
// program built for WebAssembly.
#pragma once

#include <ostream>
#include <string>

namespace badinput {

// One refused input and the text that must refuse it, held as plain data so that a test can run
// the program once for each entry. The Refused test in bad_input.cpp feeds input to the program
// and compares the whole of standard error with the banner, the prefix and message, so a change to
// the wording of a refusal has to be made in this table too.
struct BadInput {
    // Becomes the last part of the GoogleTest test name, so it must be unique in the table, not
    // empty, and made of letters, digits and underscores.
    const char* name;
    // Entries build this from string literals, which end at the first zero byte: an input with a
    // zero byte inside would need a length given.
    std::string input;
    // The whole text after the prefix, without a newline at its end, since the test adds that
    // itself. It is compared for equality, not searched for.
    std::string message;  // after "hozzarendeles: "
};

inline const BadInput badInputs[] = {
    {"RowsAbove20", "21 1\n",
     "line 1: expected the number of rows (-2147483648 to 20), found 21"},
    {"ColumnsBelow0", "1 -1\n", "line 1: expected the number of columns (0 to 20), found -1"},
    {"ColumnsAbove20", "1 21\n", "line 1: expected the number of columns (0 to 20), found 21"},
    {"ColumnNumberBelow0", "1 1\n1 -1 5\n",
     "line 2, row 1, pair 1: expected a column number (0 to 20), found -1"},
    {"ColumnNumberAbove20", "2 1\n1 1 5\n2 1 5 21 5\n",
     "line 3, row 2, pair 2: expected a column number (0 to 20), found 21"},
    {"RowsBelow32Bits", "-99999999999 2\n",
     "line 1: expected the number of rows (-2147483648 to 20), found -99999999999"},
    {"RowsPast32Bits", "2147483648 1\n",
     "line 1: expected the number of rows (-2147483648 to 20), found 2147483648"},
    {"CountPast32Bits", "1 1\n-2147483649\n",
     "line 2, row 1: expected the row's pair count (-2147483648 to 2147483647), found -2147483649"},
    {"CostPast32Bits", "1 1\n1 1 2147483648\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found 2147483648"},
    // Past 64 bits too: 2^64 + 5, which a magnitude that kept on growing
    // would wrap to 5.
    {"CostPast64Bits", "1 1\n1 1 18446744073709551621\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found 18446744073709551621"},
    {"LongNumberShortened", "1 1\n1 1 " + std::string(40, '9') + "\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found " + std::string(24, '9') +
         "..."},
    {"EmptyInput", "",
     "line 1: expected the number of rows (-2147483648 to 20), found the end of the input"},
    {"OnlyWhitespace", " \n\t\r\n",
     "line 2: expected the number of rows (-2147483648 to 20), found the end of the input"},
    {"NoColumns", "2", "line 1: expected the number of columns (0 to 20), found the end of the input"},
    {"NoPairCount", "1 1\n",
     "line 1, row 1: expected the row's pair count (-2147483648 to 2147483647), found the end of the input"},
    {"NoColumnNumber", "1 1\n1",
     "line 2, row 1, pair 1: expected a column number (0 to 20), found the end of the input"},
    {"NoCost", "1 1\n1 1\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found the end of the input"},
    {"LastRowMissing", "2 2\n1 1 5\n",
     "line 2, row 2: expected the row's pair count (-2147483648 to 2147483647), found the end of the input"},
    {"PairsRunOut", "1 2\n3 1 5 2 6\r\n",
     "line 2, row 1, pair 3: expected a column number (0 to 20), found the end of the input"},
    {"Text", "two 2\n",
     "line 1: expected the number of rows (-2147483648 to 20), found \"two\""},
    // Text right after a number ended it: the message names that number.
    {"TextRightAfterNumber", "2 2\n1 1 5x\n",
     "line 2, row 2: expected the row's pair count (-2147483648 to 2147483647), found \"x\", which ended the cost 5 "
     "just before it"},
    {"TextRightAfterPairCount", "2 1 5x 2 3\n",
     "line 1, row 1, pair 1: expected a column number (0 to 20), found \"x\", which ended the row's pair "
     "count 5 just before it"},
    {"HexIsNotRead", "0x10 1\n",
     "line 1: expected the number of columns (0 to 20), found \"x10\", which ended the number of rows 0 just "
     "before it"},
    {"SignRightAfterNumber", "1 1\n1 1+ 5\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found \"+\", which ended the column number 1 "
     "just before it"},
    {"SignAlone", "1 1\n1 1 - 5\n",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found \"-\""},
    {"TwoSignsAtTheEnd", "1 1\n1 1 +-5",
     "line 2, row 1, pair 1: expected the cost (-2147483648 to 2147483647), found \"+-5\""},
    {"LineCountedOverCrLf", "2 2\r\n1 1 5\r\n1 1 q\r\n",
     "line 3, row 2, pair 1: expected the cost (-2147483648 to 2147483647), found \"q\""},
    {"BinaryShownEscaped", "1 1\n\x01\xff\"\\ 1\n",
     "line 2, row 1: expected the row's pair count (-2147483648 to 2147483647), found \"\\x01\\xff\\x22\\x5c\""},
    {"ByteOrderMarkNotAtTheStart", "2 \xef\xbb\xbf" "2\n",
     "line 1: expected the number of columns (0 to 20), found \"\\xef\\xbb\\xbf2\""},
    {"HalfAByteOrderMark", "\xef\xbb" "2 2\n",
     "line 1: expected the number of rows (-2147483648 to 20), found \"\\xef\\xbb2\""},
    {"LongTextShortened", std::string(100, 'a'),
     "line 1: expected the number of rows (-2147483648 to 20), found \"" +
         std::string(24, 'a') + "...\""},
};

// GoogleTest finds this through the namespace of BadInput, so it must stay in badinput. A failing
// case is then shown as its name, such as EmptyInput, rather than as the bytes of the struct.
inline void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.name; }

}  // namespace badinput
