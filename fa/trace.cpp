// Reading a trace line by line (see trace.hpp).
#include "trace.hpp"

#include <cerrno>
#include <cstdio>

volatile std::sig_atomic_t interrupted = 0;

namespace {

// Notes in in why the input ended: a failed read, unless it failed because
// an interrupt closed standard input (that is a cut trace).
void noteEnd(Reader& in) {
    if (std::ferror(in.file) && !interrupted && in.readError == 0) in.readError = errno != 0 ? errno : EIO;
}

// Reads the next line into in; false when the input has no whole line left
// (or cannot be read: readError says so).  A CR right before the LF is
// dropped: a trace saved with CR LF line ends reads as the same trace.
bool readLine(Reader& in) {
    in.size = 0;
    in.tooLong = false;
    if (in.lastLine > 0 && in.number >= in.lastLine) {
        in.stopped = true;
        return false;
    }
    errno = 0;
    int c = std::getc(in.file);
    if (c == EOF) {
        noteEnd(in);
        return false;
    }
    bool crBefore = false;  // the character before c was a CR
    while (c != EOF && c != '\n') {
        crBefore = c == '\r';
        if (in.size < in.text.size()) in.text[in.size++] = static_cast<char>(c);
        else in.tooLong = true;
        c = std::getc(in.file);
    }
    if (c == EOF) {  // a line without its end: the trace was cut inside it, and it is left out
        noteEnd(in);
        in.size = 0;
        return false;
    }
    if (crBefore) {
        ++in.crlf;
        if (!in.tooLong) --in.size;
    }
    ++in.number;
    return true;
}

}  // namespace

bool peekLine(Reader& in) {
    if (!in.pending && !in.atEnd) {
        in.pending = readLine(in);
        in.atEnd = !in.pending;
    }
    return in.pending;
}

void take(Reader& in) {
    if (!peekLine(in)) throw TraceEnds{};
    in.pending = false;
}

std::string_view lineText(const Reader& in) { return {in.text.data(), in.size}; }

std::string quotedLine(const Reader& in) {
    std::string s = "\"";
    for (unsigned char c : lineText(in)) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
        if (s.size() > 60) {
            s += "...";
            break;
        }
    }
    if (in.tooLong && s.size() <= 60) s += "...";
    return s + "\"";
}

bool parseInt(std::string_view s, std::int64_t& value) {
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty() || s.size() > 18 || (s[0] == '0' && s.size() > 1)) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative && v == 0) return false;
    value = negative ? -v : v;
    return true;
}

bool isLabelled(const Reader& in, std::string_view label, std::int64_t& value) {
    std::string_view s = lineText(in);
    return !in.tooLong && s.substr(0, label.size()) == label && parseInt(s.substr(label.size()), value);
}
