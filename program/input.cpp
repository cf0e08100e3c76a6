// Reading the problem from standard input (input.hpp): integers as formatted
// extraction reads them.  Any whitespace between numbers, an optional sign,
// leading zeros; a number ends at the first character that cannot continue
// it.  Read with read(2) into a buffer of its own, to keep the line count
// for messages.
#include "input.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "lines.hpp"

namespace {

struct Input {
    std::array<char, 65536> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int readError = 0;   // errno of a failed read, 0 if none
    long line = 1;       // line of the next unread character
    char last = '\n';    // the last character taken, for "which line ended"
    // The number read last and what it was, for a message about text that
    // stands right after it, with no whitespace between: that text ended it.
    std::string_view lastNoun;
    std::int64_t lastValue = 0;
};

// Reads more of standard input into the buffer, after what it holds; at the
// end of the input or on an error, sets atEnd (and readError).
void readMore(Input& in) {
    for (;;) {
        ssize_t n = read(STDIN_FILENO, in.buffer.data() + in.end, in.buffer.size() - in.end);
        if (n > 0) {
            in.end += static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(STDIN_FILENO, POLLIN);
            continue;
        }
        in.atEnd = true;
        if (n < 0) in.readError = errno;
        return;
    }
}

// The next character without taking it, or -1 at the end of the input.
int peek(Input& in) {
    if (in.pos == in.end && !in.atEnd) {
        in.pos = in.end = 0;
        readMore(in);
    }
    return in.pos < in.end ? static_cast<unsigned char>(in.buffer[in.pos]) : -1;
}

// Skips a UTF-8 byte order mark at the very start of the input, which some
// editors write.  The first read may bring fewer than its three bytes, so the
// buffer is filled up to them first.
void skipByteOrderMark(Input& in) {
    const std::string_view mark = "\xEF\xBB\xBF";
    while (in.end < mark.size() && !in.atEnd) readMore(in);
    if (std::string_view(in.buffer.data(), in.end).substr(0, mark.size()) == mark) in.pos = mark.size();
}

void take(Input& in) {
    in.last = in.buffer[in.pos++];
    if (in.last == '\n') ++in.line;
}

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The line of the reading position.  At the end of the input that is the last
// line, even when a newline ended it.
long lineOf(const Input& in) {
    const bool afterLastNewline = in.pos == in.end && in.last == '\n' && in.line > 1;
    return afterLastNewline ? in.line - 1 : in.line;
}

// Where in the problem a number is read: row and pair are 0 when there is none.
struct Place {
    int row = 0;
    std::int64_t pair = 0;
};

// What a number is: as a message expects it, and as a later message names it.
struct Field {
    std::string_view expected;
    std::string_view noun;
};

// Adds the start of what stands at the reading position, as the user would
// want to see it in a message: printable bytes as they are, others escaped.
void addShown(Line& message, std::string_view raw, bool more) {
    add(message, "\"");
    for (unsigned char c : raw) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            char s[1] = {static_cast<char>(c)};
            add(message, std::string_view(s, 1));
        } else {
            const char* hex = "0123456789abcdef";
            char s[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            add(message, std::string_view(s, 4));
        }
    }
    if (more) add(message, "...");
    add(message, "\"");
}

// Says on standard error what was expected where, and what was found.
// Returns false, for the caller to hand on.
bool refuse(long line, Place place, std::string_view expected, const Line& found) {
    Line message;
    add(message, "line ");
    add(message, line);
    if (place.row > 0) {
        add(message, ", row ");
        add(message, place.row);
    }
    if (place.pair > 0) {
        add(message, ", pair ");
        add(message, place.pair);
    }
    add(message, ": expected ");
    add(message, expected);
    add(message, ", found ");
    add(message, std::string_view(found.text.data(), found.size));
    complain(message);
    return false;
}

// Reads one integer in [lo, hi] into value, a character at a time, with the
// buffer refilled as needed; on anything else refuses the input and returns
// false.
bool readNumberSlowly(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                      int& value) {
    const std::string_view expected = field.expected;
    while (isSpace(peek(in))) take(in);
    const long line = lineOf(in);
    const bool glued = isDigit(in.last) && !in.lastNoun.empty();  // no whitespace after the last number
    Line found;

    if (peek(in) < 0) {
        if (in.readError != 0) {
            add(found, "an error reading standard input (");
            add(found, std::strerror(in.readError));
            add(found, ")");
        } else {
            add(found, "the end of the input");
        }
        return refuse(line, place, expected, found);
    }

    // The characters of the number as written, for a message.
    std::array<char, 24> raw;
    std::size_t rawSize = 0;
    bool more = false;
    auto keep = [&](int c) {
        if (rawSize < raw.size()) raw[rawSize++] = static_cast<char>(c);
        else more = true;
        take(in);
    };

    bool negative = false;
    if (peek(in) == '+' || peek(in) == '-') {
        negative = peek(in) == '-';
        keep(peek(in));
    }
    if (!isDigit(peek(in))) {
        // Not a number: show the text up to the next whitespace.  Right
        // after a number, with no whitespace between, it is what ended that
        // number: say so, as the user may have meant them as one.
        while (peek(in) >= 0 && !isSpace(peek(in)) && !more) keep(peek(in));
        addShown(found, std::string_view(raw.data(), rawSize), more);
        if (glued) {
            add(found, ", which ended ");
            add(found, in.lastNoun);
            add(found, " ");
            add(found, in.lastValue);
            add(found, " just before it");
        }
        return refuse(line, place, expected, found);
    }
    // The magnitude stops growing once it is past any 32-bit value.
    const std::int64_t past = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (isDigit(peek(in))) {
        if (magnitude < past) magnitude = magnitude * 10 + (peek(in) - '0');
        keep(peek(in));
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (number < lo || number > hi) {
        add(found, std::string_view(raw.data(), rawSize));
        if (more) add(found, "...");
        return refuse(line, place, expected, found);
    }
    value = static_cast<int>(number);
    in.lastNoun = field.noun;
    in.lastValue = number;
    return true;
}

// Reads one integer in [lo, hi] into value; on anything else refuses the
// input and returns false.  A number that stands whole in the buffer, with
// a character after it there too, is read in place, in a loop with no refill
// and no message to prepare; anything else, a number across the buffer's
// end included, readNumberSlowly reads and judges.  Inline, so that the
// common case runs in the caller's loop.
inline bool readNumber(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                       int& value) {
    while (in.pos < in.end && isSpace(in.buffer[in.pos])) take(in);
    std::size_t p = in.pos;
    const bool negative = p < in.end && in.buffer[p] == '-';
    if (p < in.end && (in.buffer[p] == '-' || in.buffer[p] == '+')) ++p;
    const std::size_t first = p;
    std::int64_t magnitude = 0;  // 12 digits at most: longer ones go the slow way
    while (p < in.end && p - first < 12 && isDigit(in.buffer[p])) magnitude = magnitude * 10 + (in.buffer[p++] - '0');
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (p == first || p == in.end || isDigit(in.buffer[p]) || number < lo || number > hi)
        return readNumberSlowly(in, place, field, lo, hi, value);
    in.last = in.buffer[p - 1];
    in.pos = p;
    value = static_cast<int>(number);
    in.lastNoun = field.noun;
    in.lastValue = number;
    return true;
}

}  // namespace

bool readProblem(problem::CostTable& tabla, int& N, int& M) {
    const std::int64_t intMin = std::numeric_limits<int>::min();
    const std::int64_t intMax = std::numeric_limits<int>::max();
    const Field rows{"the number of rows (an integer of at most 20)", "the number of rows"};
    const Field columns{"the number of columns (0 to 20)", "the number of columns"};
    const Field count{"the row's pair count (a 32-bit integer)", "the row's pair count"};
    const Field column{"a column number (0 to 20)", "the column number"};
    const Field cost{"the cost (a 32-bit integer)", "the cost"};
    Input in;
    skipByteOrderMark(in);
    if (!readNumber(in, {}, rows, intMin, problem::Rows, N) || !readNumber(in, {}, columns, 0, problem::Columns, M))
        return false;
    int pairColumn = 0;  // the column of the pair being read
    for (int r = 1; r <= N; ++r) {
        if (!readNumber(in, {r, 0}, count, intMin, intMax, tabla[r][0])) return false;
        // The bound is read afresh from the table, as a pair for column 0
        // changes it.  The counter is 64-bit so that it can pass a count of
        // INT_MAX without overflowing.
        for (std::int64_t p = 1; p <= tabla[r][0]; ++p) {
            if (!readNumber(in, {r, p}, column, 0, problem::Columns, pairColumn) ||
                !readNumber(in, {r, p}, cost, intMin, intMax, tabla[r][pairColumn]))
                return false;
        }
    }
    return true;
}
