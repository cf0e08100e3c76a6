// hozzarendeles - one minimum-cost assignment problem, solved by depth-first
// backtracking with a cost bound.
//
// Standard input:  N and M, then for each row 1..N its pair count and that
//                  many (column, cost) pairs.  Cost 0 means "not allowed".
// Standard output: the lowest total and the row chosen for each column, or -1
//                  when no assignment costs less than 100000.
// Standard error:  a trace of the whole run: the banner "Feloz", an echo of
//                  the cost table, and one line for every step of the search.
//
// Every trace line is formed whole and handed to the kernel in one write, so
// it is out the moment it is complete; when standard error is /dev/null no
// trace line is formed at all.  Running totals are 64-bit, so no input can
// make them overflow.  Bad input is refused with one line on standard error
// and exit status 1; a result that cannot be written also gives status 1.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

const int MaxN = 20;  // highest row number
const int MaxM = 20;  // highest column number

// tabla[r][c]: the cost of giving column c to row r, 0 meaning not allowed.
// Column 0 holds each row's pair count; row 0 stays all zero.
using TablaTipus = std::array<std::array<int, MaxM + 1>, MaxN + 1>;
// X[c]: the row given to column c, 0 for none; entry 0 stays 0.
using TombTipus = std::array<int, MaxM + 1>;

// ---------------------------------------------------------------------------
// Output: whole lines, one write each.

// One line of output, built up in place.  Big enough for the widest line the
// program writes (a table echo row of 21 values); anything past the end is
// dropped rather than written out of bounds.
struct Line {
    std::array<char, 512> text;
    std::size_t size = 0;
};

void add(Line& line, std::string_view s) {
    std::size_t n = std::min(s.size(), line.text.size() - line.size);
    std::memcpy(line.text.data() + line.size, s.data(), n);
    line.size += n;
}

void add(Line& line, std::int64_t value) {
    char* first = line.text.data() + line.size;
    char* last = line.text.data() + line.text.size();
    auto [end, ec] = std::to_chars(first, last, value);
    if (ec == std::errc()) line.size = static_cast<std::size_t>(end - line.text.data());
}

// Waits until fd is ready, for descriptors that someone left non-blocking.
void waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    poll(&p, 1, -1);
}

// Writes all of [data, data+size) to fd; false on an error (errno says which).
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(fd, POLLOUT);
        } else {
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

bool writeLine(int fd, const Line& line) {
    return writeAll(fd, line.text.data(), line.size);
}

// The trace goes to standard error while this is true.  It is switched off at
// start when standard error is /dev/null, and for good when a trace write
// fails (standard error closed or full): the search and its result never
// depend on the trace.  This flag is the program's only mutable state outside
// main.
bool traceOn = true;

bool isDevNull(int fd) {
    struct stat own, null;
    return fstat(fd, &own) == 0 && stat("/dev/null", &null) == 0 &&
           own.st_dev == null.st_dev && own.st_ino == null.st_ino;
}

void traceWrite(const Line& line) {
    if (traceOn && !writeLine(STDERR_FILENO, line)) traceOn = false;
}

// A trace line: a fixed label and one integer, or a bare word.
void trace(std::string_view label, std::int64_t value) {
    if (!traceOn) return;
    Line line;
    add(line, label);
    add(line, value);
    add(line, "\n");
    traceWrite(line);
}

void trace(std::string_view word) {
    if (!traceOn) return;
    Line line;
    add(line, word);
    add(line, "\n");
    traceWrite(line);
}

// "hozzarendeles: <message>" on standard error, trace or no trace.
void complain(const Line& message) {
    Line line;
    add(line, "hozzarendeles: ");
    add(line, std::string_view(message.text.data(), message.size));
    add(line, "\n");
    writeLine(STDERR_FILENO, line);
}

// ---------------------------------------------------------------------------
// Input: integers as formatted extraction reads them.  Any whitespace between
// numbers, an optional sign, leading zeros; a number ends at the first
// character that cannot continue it.

struct Input {
    std::array<char, 65536> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    int readError = 0;   // errno of a failed read, 0 if none
    long line = 1;       // line of the next unread character
    char last = '\n';    // the last character taken, for "which line ended"
};

// The next character without taking it, or -1 at the end of the input.
int peek(Input& in) {
    while (in.pos == in.end && !in.atEnd) {
        ssize_t n = read(STDIN_FILENO, in.buffer.data(), in.buffer.size());
        if (n > 0) {
            in.pos = 0;
            in.end = static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(STDIN_FILENO, POLLIN);
        } else {
            in.atEnd = true;
            if (n < 0) in.readError = errno;
        }
    }
    return in.pos < in.end ? static_cast<unsigned char>(in.buffer[in.pos]) : -1;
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

// Reads one integer in [lo, hi] into value; on anything else refuses the
// input and returns false.
bool readNumber(Input& in, Place place, std::string_view expected,
                std::int64_t lo, std::int64_t hi, int& value) {
    while (isSpace(peek(in))) take(in);
    const long line = lineOf(in);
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
        // Not a number: show the text up to the next whitespace.
        while (peek(in) >= 0 && !isSpace(peek(in)) && !more) keep(peek(in));
        addShown(found, std::string_view(raw.data(), rawSize), more);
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
    return true;
}

// ---------------------------------------------------------------------------
// The search.

// Whether row j is already taken by one of the columns 1..i-1.
bool Rossz_eset(int i, const TombTipus& X, int j) {
    int k = 1;
    trace("  k:", k);
    while (k < i && X[k] != j) {
        ++k;
        trace("  k:", k);
    }
    return k < i;
}

// Finds the first row after X[i] that may take column i: it has a cost for
// the column, keeps the running total within the bound, and is free.  The
// cheap tests come first, so only rows that pass them are looked up in X.
// On return VAN tells whether there is one, and j is that row (N+1 if none).
void Jo_eset_kereses(int N, const TombTipus& X, int i, const TablaTipus& tabla,
                     std::int64_t minKoltseg, std::int64_t koltsegLehetoseg,
                     bool& VAN, int& j) {
    j = X[i] + 1;
    trace(" j:", j);
    while (j <= N && (tabla[j][i] == 0 ||
                      koltsegLehetoseg + tabla[j][i] > minKoltseg ||
                      Rossz_eset(i, X, j))) {
        ++j;
        trace(" j:", j);
    }
    VAN = j <= N;
}

// Copies the assignment of columns 1..M from X to Y.
void masolForrasCel(int M, const TombTipus& X, TombTipus& Y) {
    for (int c = 1; c <= M; ++c) Y[c] = X[c];
}

int main() {
    traceOn = !isDevNull(STDERR_FILENO);
    trace("Feloz");

    // ---- Read the problem.
    TablaTipus tabla{};
    TombTipus X{};
    TombTipus Y{};
    const std::int64_t maxOsszeg = 100000;
    std::int64_t minKoltseg = maxOsszeg;

    const std::int64_t intMin = std::numeric_limits<int>::min();
    const std::int64_t intMax = std::numeric_limits<int>::max();
    Input in;
    int N = 0;
    int M = 0;
    int k = 0;
    if (!readNumber(in, {}, "the number of rows (an integer of at most 20)", intMin, MaxN, N) ||
        !readNumber(in, {}, "the number of columns (0 to 20)", 0, MaxM, M))
        return 1;
    for (int r = 1; r <= N; ++r) {
        if (!readNumber(in, {r, 0}, "the row's pair count (a 32-bit integer)", intMin, intMax,
                        tabla[r][0]))
            return 1;
        // The bound is read afresh from the table: a pair for column 0
        // changes it.
        for (std::int64_t p = 1; p <= tabla[r][0]; ++p) {
            if (!readNumber(in, {r, p}, "a column number (0 to 20)", 0, MaxM, k) ||
                !readNumber(in, {r, p}, "the cost (a 32-bit integer)", intMin, intMax,
                            tabla[r][k]))
                return 1;
        }
    }

    // ---- Echo the table, row 0 and column 0 included.
    if (traceOn) {
        for (int r = 0; r <= N; ++r) {
            Line line;
            for (int c = 0; c <= M; ++c) {
                add(line, tabla[r][c]);
                add(line, "\t");
            }
            add(line, "\n");
            traceWrite(line);
        }
        trace("");
    }

    // ---- Search.  Invariant at the top of each pass: koltsegLehetoseg is the
    // cost of columns 1..i-1 as X assigns them, and X[i] is the row that
    // column i held last (0 when it is entered afresh).
    int i = 1;
    trace("i:", i);
    std::int64_t koltsegLehetoseg = 0;
    trace("koltsegLehetoseg:", koltsegLehetoseg);
    bool VAN = false;
    int melyik = 0;
    while (i > 0) {
        Jo_eset_kereses(N, X, i, tabla, minKoltseg, koltsegLehetoseg, VAN, melyik);
        if (VAN) {  // step forward
            trace("melyik: ", melyik);
            X[i] = melyik;
            koltsegLehetoseg += tabla[X[i]][i];
            trace("koltsegLehetoseg:", koltsegLehetoseg);
            ++i;
            trace("i:", i);
        } else {  // step back; the column before resumes after its row
            trace("vissza");
            X[i] = 0;
            --i;
            trace("i:", i);
            koltsegLehetoseg -= tabla[X[i]][i];
            trace("koltsegLehetoseg:", koltsegLehetoseg);
        }
        if (i > M) {  // a complete assignment
            trace("ITT", koltsegLehetoseg);
            if (koltsegLehetoseg < minKoltseg) {
                minKoltseg = koltsegLehetoseg;
                masolForrasCel(M, X, Y);
            }
            --i;
            trace("i:", i);
            koltsegLehetoseg -= tabla[X[i]][i];
            trace("koltsegLehetoseg:", koltsegLehetoseg);
        }
    }

    // ---- Result.
    Line total;
    Line rows;
    if (minKoltseg < maxOsszeg) {
        add(total, minKoltseg);
        for (int c = 1; c <= M; ++c) {
            add(rows, Y[c]);
            add(rows, " ");
        }
        add(rows, "\n");
    } else {
        add(total, -1);
    }
    add(total, "\n");
    if (!writeLine(STDOUT_FILENO, total) || !writeLine(STDOUT_FILENO, rows)) {
        Line message;
        add(message, "cannot write the result to standard output: ");
        add(message, std::strerror(errno));
        complain(message);
        return 1;
    }
    return 0;
}
