// The result on standard output (result.hpp).
#include "result.hpp"

#include <cerrno>
#include <string_view>

#include <unistd.h>

#include "lib/problem.hpp"
#include "lib/result_json.hpp"

namespace {

bool written(const char* data, std::size_t size) {
    if (writeAll(STDOUT_FILENO, data, size)) return true;
    complainOfErrno("cannot write the result to standard output: ", errno);
    return false;
}

bool written(const Line& first, const Line& rows) {
    return written(first.text.data(), first.size) && written(rows.text.data(), rows.size);
}

resultjson::Status statusOf(const SearchState& s, std::int64_t ceiling) {
    if (s.minKoltseg < ceiling) return resultjson::Status::Found;
    return resultjson::statusOf(s.tabla, s.N, s.M, problem::Ceiling);
}

// The JSON writer's output, into a line or a string.
struct IntoLine {
    Line& line;
    void text(std::string_view t) { add(line, t); }
    void number(std::int64_t n) { add(line, n); }
};
struct IntoString {
    std::string& s;
    void text(std::string_view t) { s += t; }
    void number(std::int64_t n) {
        Line digits;
        add(digits, n);
        s.append(digits.text.data(), digits.size);
    }
};

// A message shows what it found escaped, but for the quotes around it and
// the backslashes of its escapes.
void addMessage(Line& line, const Line& message) {
    for (std::size_t i = 0; i < message.size; ++i) {
        const char c = message.text[i];
        if (c == '"' || c == '\\') add(line, "\\");
        add(line, std::string_view(&c, 1));
    }
}

// The length of the well-formed UTF-8 sequence (of two bytes or more) that
// text starts with, or 0 where it starts with none: no overlong form, no
// surrogate, nothing past U+10FFFF.
std::size_t utf8Length(std::string_view text) {
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

bool writeResult(const SearchState& s, std::int64_t ceiling, bool json) {
    Line first;
    Line rows;
    const bool found = s.minKoltseg < ceiling;
    if (json) {
        IntoLine out{first};
        add(first, "{");
        resultjson::writeFields(out, statusOf(s, ceiling), s.minKoltseg, s.Y, s.M);
        add(first, "}\n");
    } else if (found) {
        add(first, s.minKoltseg);
        add(first, "\n");
        for (int c = 1; c <= s.M; ++c) {
            add(rows, s.Y[c]);
            add(rows, " ");
        }
        add(rows, "\n");
    } else {
        add(first, "-1\n");
    }
    return written(first, rows);
}

bool writeEndOfResult() { return written("\n", 1); }

bool writeRefusedJson(const Line& message, long line) {
    Line record;
    add(record, "{\"status\": \"refused\", \"line\": ");
    add(record, line);
    add(record, ", \"message\": \"");
    addMessage(record, message);
    add(record, "\"}\n");
    return written(record, Line{});
}

void addResultFields(std::string& record, const SearchState& s) {
    IntoString out{record};
    resultjson::writeFields(out, statusOf(s, problem::Ceiling), s.minKoltseg, s.Y, s.M);
}

// Valid UTF-8 stays as it is; a byte that is not part of any (a file name
// may hold anything but NUL and "/") is written as the lone surrogate
// U+DC80..U+DCFF, as Python's surrogateescape reads it, so that the name's
// bytes come back from it.
void addJsonString(std::string& record, std::string_view text) {
    const char* hex = "0123456789abcdef";
    auto escape = [&](unsigned code) {
        record += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) record += hex[(code >> shift) & 15];
    };
    record += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            record += '\\';
            record += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            record += static_cast<char>(c);
            ++i;
        } else {
            const std::size_t length = utf8Length(text.substr(i));
            if (length == 0) {
                escape(0xDC00 + c);
                ++i;
            } else {
                record.append(text.substr(i, length));
                i += length;
            }
        }
    }
    record += '"';
}

bool writeRecord(std::string& record) {
    record += '\n';
    return written(record.data(), record.size());
}
