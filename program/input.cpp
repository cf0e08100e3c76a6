// Reading the problem from standard input, which a file named on the
// command line becomes, and a batch's problems one after another
// (input.hpp): integers as formatted
// extraction reads them.  Any whitespace between numbers, an optional sign,
// leading zeros; a number ends at the first character that cannot continue
// it.  Read with read(2) into a buffer of its own, to keep the line count
// for messages.
#include "input.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lines.hpp"
#include "result.hpp"

namespace {

// Reads more of standard input into the buffer, after what it holds; at the
// end of the input or on an error, sets atEnd (and readError).
void readMore(Input& in) {
    for (;;) {
        ssize_t n = read(in.fd, in.buffer.data() + in.end, in.buffer.size() - in.end);
        if (n > 0) {
            in.end += static_cast<std::size_t>(n);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(in.fd, POLLIN);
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

}  // namespace

// The first read may bring fewer than the mark's three bytes, so the buffer
// is filled up to them first.
void startInput(Input& in) {
    const std::string_view mark = "\xEF\xBB\xBF";
    while (in.end < mark.size() && !in.atEnd) readMore(in);
    if (std::string_view(in.buffer.data(), in.end).substr(0, mark.size()) == mark) in.pos = mark.size();
}

namespace {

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

// Keeps what was expected where, and what was found, as the problem's
// refusal (the first one, where a batch reads on).  Returns got, for the
// caller to hand on.
enum class Got { Number, OutOfRange, Nothing };

Got refuse(Input& in, Got got, long line, Place place, std::string_view expected, const Line& found) {
    if (got == Got::Nothing) in.lost = true;
    if (in.refused) return got;
    in.refused = true;
    Line& message = in.refusal;
    message.size = 0;
    in.refusalLine = line;
    add(message, "line ");
    add(message, line);
    if (in.problemLine > 0) {
        add(message, " (line ");
        add(message, line - in.problemLine + 1);
        add(message, " of the problem)");
    }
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
    return got;
}

// Reads one integer into value, a character at a time, with the buffer
// refilled as needed.  One outside [lo, hi] is refused (OutOfRange, with
// value as far as it was read: the magnitude stops growing past 2^32), as is
// anything but an integer (Nothing).
Got readNumberSlowly(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                     std::int64_t& value) {
    const std::string_view expected = field.expected;
    while (isSpace(peek(in))) take(in);
    const long line = lineOf(in);
    const bool glued = isDigit(in.last) && !in.lastNoun.empty();  // no whitespace after the last number
    Line found;

    if (peek(in) < 0) {
        if (in.readError != 0) {
            add(found, "an error reading ");
            add(found, in.source);
            add(found, " (");
            add(found, std::strerror(in.readError));
            add(found, ")");
        } else {
            add(found, "the end of the input");
        }
        return refuse(in, Got::Nothing, line, place, expected, found);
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
        return refuse(in, Got::Nothing, line, place, expected, found);
    }
    // The magnitude stops growing once it is past any 32-bit value.
    const std::int64_t past = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (isDigit(peek(in))) {
        if (magnitude < past) magnitude = magnitude * 10 + (peek(in) - '0');
        keep(peek(in));
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    value = number;
    in.lastNoun = field.noun;
    in.lastValue = number;
    if (number < lo || number > hi) {
        add(found, std::string_view(raw.data(), rawSize));
        if (more) add(found, "...");
        return refuse(in, Got::OutOfRange, line, place, expected, found);
    }
    return Got::Number;
}

// Reads one integer in [lo, hi] into value; on anything else refuses the
// input (readNumberSlowly).  A number that stands whole in the buffer, with
// a character after it there too, is read in place, in a loop with no refill
// and no message to prepare; anything else, a number across the buffer's
// end included, readNumberSlowly reads and judges.  Inline, so that the
// common case runs in the caller's loop.
inline Got readNumber(Input& in, Place place, Field field, std::int64_t lo, std::int64_t hi,
                      std::int64_t& value) {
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
    value = number;
    in.lastNoun = field.noun;
    in.lastValue = number;
    return Got::Number;
}

// What a message expects: the number, and its range as "(lo to hi)".
std::string expected(std::string_view what, std::int64_t lo, std::int64_t hi) {
    return std::string(what) + " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
}

}  // namespace

bool readProblem(Input& in, problem::CostTable& tabla, int& N, int& M) {
    const std::int64_t intMin = std::numeric_limits<int>::min();
    const std::int64_t intMax = std::numeric_limits<int>::max();
    // Each range as the reading rule has it: a count of rows or pairs of 0
    // or less reads none, and a pair may name a column above M.  Their
    // words are made once, from the limits.
    static const std::string rowsText = expected("the number of rows", intMin, problem::Rows);
    static const std::string columnsText = expected("the number of columns", 0, problem::Columns);
    static const std::string countText = expected("the row's pair count", intMin, intMax);
    static const std::string columnText = expected("a column number", 0, problem::Columns);
    static const std::string costText = expected("the cost", intMin, intMax);
    const Field rows{rowsText, "the number of rows"};
    const Field columns{columnsText, "the number of columns"};
    const Field count{countText, "the row's pair count"};
    const Field column{columnText, "the column number"};
    const Field cost{costText, "the cost"};
    in.refused = in.lost = false;
    // Whether to read on after got: a number in range always; one out of
    // range only to keep a batch in step.
    auto goOn = [&](Got got) { return got == Got::Number || (got == Got::OutOfRange && in.keepInStep); };
    std::int64_t n = 0, m = 0;
    if (!goOn(readNumber(in, {}, rows, intMin, problem::Rows, n)) ||
        !goOn(readNumber(in, {}, columns, 0, problem::Columns, m)))
        return false;
    // Out of range, N is at most 2^32 and at least -2^32: the rows past the
    // table's are read into a row of their own, as a batch reads on.
    std::array<int, problem::Columns + 1> spare{};
    for (std::int64_t r = 1; r <= n; ++r) {
        auto& row = r <= problem::Rows ? tabla[static_cast<std::size_t>(r)] : spare;
        const Place atRow{static_cast<int>(r), 0};
        std::int64_t value = 0;
        Got got = readNumber(in, atRow, count, intMin, intMax, value);
        if (!goOn(got)) return false;
        // A count past 32 bits: as many pairs as its sign says, at most.
        row[0] = got == Got::Number ? static_cast<int>(value) : value < 0 ? -1 : static_cast<int>(intMax);
        // The bound is read afresh from the table, as a pair for column 0
        // changes it.  The counter is 64-bit so that it can pass a count of
        // INT_MAX without overflowing.
        for (std::int64_t p = 1; p <= row[0]; ++p) {
            const Place atPair{static_cast<int>(r), p};
            std::int64_t pairColumn = 0;
            const Got columnGot = readNumber(in, atPair, column, 0, problem::Columns, pairColumn);
            if (!goOn(columnGot)) return false;
            got = readNumber(in, atPair, cost, intMin, intMax, value);
            if (!goOn(got)) return false;
            if (columnGot == Got::Number && got == Got::Number) row[static_cast<std::size_t>(pairColumn)] = static_cast<int>(value);
        }
    }
    if (in.refused) return false;
    N = static_cast<int>(n);
    M = static_cast<int>(m);
    return true;
}

bool readProblem(problem::CostTable& tabla, int& N, int& M, bool json) {
    Input in;
    startInput(in);
    if (readProblem(in, tabla, N, M)) return true;
    complain(in.refusal);
    if (json) writeRefusedJson(in.refusal, in.refusalLine);
    return false;
}

bool atEndOfProblems(Input& in) {
    while (isSpace(peek(in))) take(in);
    return peek(in) < 0;
}

int openToRead(const char* file) {
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    int error = 0;
    if (fstat(fd, &status) != 0) error = errno;
    else if (S_ISDIR(status.st_mode)) error = EISDIR;
    if (error == 0) return fd;
    close(fd);
    errno = error;
    return -1;
}

bool openProblem(const char* file) {
    if (file == nullptr || std::string_view(file) == "-") return true;
    const int fd = openToRead(file);
    int error = fd < 0 ? errno : 0;
    if (error == 0 && dup2(fd, STDIN_FILENO) < 0) error = errno;
    if (fd >= 0 && fd != STDIN_FILENO) close(fd);
    if (error == 0) return true;
    Line message;
    add(message, file);
    add(message, ": cannot read the problem: ");
    add(message, std::strerror(error));
    complain(message);
    return false;
}

void sayWhenReadFromTheTerminal(bool batch) {
#ifdef __EMSCRIPTEN__
    // In a page the problem comes typed into the page's own editor, and
    // the runtime there has no terminals to ask about.
    (void)batch;
    return;
#endif
    if (isatty(STDIN_FILENO) == 0 || isatty(STDERR_FILENO) == 0) return;
    Line message;
    add(message, batch ? "reading problems from the terminal, one after another: each is solved at the "
                         "Enter after its last number; Ctrl-D at the start of a line ends the batch"
                       : "reading the problem from the terminal: type N and M, then each row's pair count "
                         "and pairs; it is solved at the Enter after its last number (Ctrl-D ends the input)");
    complain(message);
}
