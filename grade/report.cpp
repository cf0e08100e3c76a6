// What the grader writes for people (see report.hpp).
#include "report.hpp"

#include <array>
#include <cstdint>
#include <cstdio>

#include "lib/utf8.hpp"

namespace {

// The value is padded with zeros to at least the given number of digits, in lower case: hex(0x1b,
// 2, "\\x") gives \x1b. The buffer holds a two-character prefix and the eight digits that a 32-bit
// value can need; snprintf would cut a longer prefix short.
std::string hex(unsigned value, int digits, const char* before) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*x", before, digits, value);
    return text;
}

// Characters that change how the text around them is shown: the C1
// controls, and the marks of direction, of joining and of lines and
// paragraphs.
bool reorders(char32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

// The width of a readable text, in characters.
std::size_t widthOf(const std::string& text) {
    std::size_t width = 0;
    // A UTF-8 continuation byte has 10 as its top bits, so only the first byte of each character
    // counts: "é" is two bytes and adds 1. This relies on the text having passed through
    // readable(), which leaves no stray bytes.
    for (unsigned char c : text) width += (c & 0xc0) != 0x80;
    return width;
}

// Pads on the right by characters, not bytes, so accented names still line up. A text already
// wider than the column is returned whole, never cut, and pushes the rest of its line to the
// right.
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t has = widthOf(text);
    return has >= width ? text : text + std::string(width - has, ' ');
}

std::size_t sameCount(const std::vector<Cell>& row) {
    std::size_t same = 0;
    // The comparison is exact, so a verdict spelled any other way counts as not the same.
    for (const Cell& cell : row) same += cell.verdict == "same";
    return same;
}

// SHA-256 (FIPS 180-4), for the hash of the page's style that its
// Content-Security-Policy allows.
std::array<std::uint8_t, 32> sha256(const std::string& message) {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
        0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
        0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
        0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
        0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
        0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
        0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The padding is one 0x80 byte, then zeros up to 8 bytes short of a whole block, then the
    // length. A message of 56 bytes becomes 57 with the mark, has no room left for the length, and
    // is filled on to 120, making two blocks of 64.
    std::string padded = message + '\x80';
    while (padded.size() % 64 != 56) padded += '\0';
    // The length is that of the message before padding, in bits, and goes in with its highest byte
    // first.
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>((bits >> shift) & 0xff);
    // n must be from 1 to 31: a shift by 32 would be undefined for a 32-bit value.
    const auto rotate = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < padded.size(); block += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t) {
            w[t] = 0;
            // Words are read with the highest byte first, whatever the machine's own order. The
            // cast matters where char is signed: a byte such as 0x80 would otherwise be extended
            // with ones and overwrite the bytes already shifted in.
            for (int b = 0; b < 4; ++b) w[t] = w[t] << 8 | static_cast<std::uint8_t>(padded[block + 4 * t + b]);
        }
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotate(w[t - 15], 7) ^ rotate(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotate(w[t - 2], 17) ^ rotate(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], x = h[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 = x + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + k[t] + w[t];
            const std::uint32_t t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The order of these assignments is the algorithm: each variable takes its neighbour's
            // old value before that neighbour changes, so e must be set from d before d takes c.
            x = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, x};
        // Unsigned addition wraps at 32 bits, as the hash requires. The state carries over from
        // one block to the next.
        for (int i = 0; i < 8; ++i) h[i] += add[i];
    }
    std::array<std::uint8_t, 32> digest{};
    // Each word gives four bytes, highest first: byte 5 is h[1] shifted right by 16.
    for (int i = 0; i < 32; ++i) digest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string base64(const std::array<std::uint8_t, 32>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Three bytes make 24 bits, read as four digits of 6 bits; missing bytes count as zero.
        // The 32 bytes of a digest end with a group of two, so the result is 44 characters, the
        // last of them one '='.
        const unsigned v = bytes[at] << 16 | (left > 1 ? bytes[at + 1] << 8 : 0) | (left > 2 ? bytes[at + 2] : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += left > 1 ? digits[(v >> 6) & 63] : '=';
        out += left > 2 ? digits[v & 63] : '=';
    }
    return out;
}

// The page's one style sheet; its hash is all that its policy lets run or
// load: no script, no request, no other style.
const char* const pageStyle = R"(
body { font: 16px/1.4 system-ui, sans-serif; margin: 1em; color: #111; background: #fff; }
table { border-collapse: collapse; }
.scroll { overflow-x: auto; }
th, td { border: 1px solid #767676; padding: 0.3em 0.5em; text-align: left; vertical-align: top; }
td.same { background: #dfd; } td.differs, td.wrong { background: #fec; }
td.crashed, td.timed, td.too, td.not { background: #fdd; }
td p { margin: 0.2em 0 0; font-size: 0.85em; max-width: 30em; white-space: pre-wrap; overflow-wrap: anywhere; }
a { color: #00c; }
)";

}  // namespace

std::string readable(std::string_view text, std::size_t most) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        // The limit counts characters of the input, not what is written: an escape such as \x1b
        // counts as one. As the test is made only while input is left, a text of exactly most
        // characters gets no dots.
        if (shown == most) return out + "...";
        char32_t c = 0;
        const std::size_t length = utf8::next(text, at, c);
        // A length of 0 marks a byte that does not begin valid UTF-8. It is escaped alone and the
        // loop moves on by one byte, so the characters after it are still read and the loop always
        // ends.
        if (length == 0) out += hex(static_cast<unsigned char>(text[at]), 2, "\\x");
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7f) out += hex(c, 2, "\\x");
        else if (reorders(c)) out += hex(c, 4, "\\u");
        else out.append(text, at, length);
        at += length == 0 ? 1 : length;
    }
    return out;
}

std::string csvField(std::string_view text) {
    std::string shown = readable(text);
    // The test is made on the escaped text, so a leading TAB is already \t here. A field -5 is
    // written as "'-5".
    if (!shown.empty() && (shown[0] == '=' || shown[0] == '+' || shown[0] == '-' || shown[0] == '@')) shown = "'" + shown;
    std::string out = "\"";
    for (char c : shown) out += c == '"' ? "\"\"" : std::string(1, c);
    return out + "\"";
}

std::string htmlText(std::string_view text) {
    std::string out;
    // Going byte by byte is enough: the bytes of a longer UTF-8 character are all 0x80 or above
    // and match none of the cases. One pass also keeps the & of a new reference from being escaped
    // again.
    for (char c : readable(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string addressOf(std::string_view path) {
    std::string out;
    for (unsigned char c : path) {
        // A colon is not in the list, so a file name cannot be taken for an address with a scheme:
        // "a:b" becomes a%3ab. A character beyond ASCII is encoded byte by byte, "é" as %c3%a9.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        out += plain ? std::string(1, static_cast<char>(c)) : hex(c, 2, "%");
    }
    return out;
}

// The lists of the report go together by index: cells needs a row for each program, each row a
// cell for each problem, and problemPaths an entry for each problem, as they are indexed here
// without a check.
std::string textReport(const Report& report) {
    const std::size_t problems = report.problems.size();
    std::string text = "programs graded on " + std::to_string(problems) + " problems: limits " + report.limits + "\n\n";
    // A name longer than a line is shortened in the table, and whole below.
    std::vector<std::string> names;
    // 7 is the length of the heading "program", the least width of the column.
    std::size_t width = 7;
    for (const std::string& name : report.programs) {
        names.push_back(readable(name, 60));
        width = std::max(width, widthOf(names.back()) + 1);
    }
    text += padded("program", width);
    // Problems stand in the table as numbers from 1, explained in the list below it. 12 is the
    // length of "wrong result", so that verdict just fits.
    for (std::size_t q = 0; q < problems; ++q) text += "  " + padded(std::to_string(q + 1), 12);
    text += "  same\n";
    for (std::size_t p = 0; p < names.size(); ++p) {
        text += padded(names[p], width);
        for (const Cell& cell : report.cells[p]) text += "  " + padded(cell.verdict, 12);
        text += "  " + std::to_string(sameCount(report.cells[p])) + " of " + std::to_string(problems) + "\n";
    }
    text += "\nproblems:\n";
    for (std::size_t q = 0; q < problems; ++q) text += "  " + std::to_string(q + 1) + " " + readable(report.problemPaths[q]) + "\n";
    std::string why;
    for (std::size_t p = 0; p < names.size(); ++p)
        for (std::size_t q = 0; q < problems; ++q) {
            // Only cells with a detail get a line, with the program's whole name, and they are
            // gathered first so that the blank line before them is left out when there are none.
            const Cell& cell = report.cells[p][q];
            if (!cell.detail.empty())
                why += readable(report.programs[p]) + ", " + readable(report.problems[q]) + ": " + cell.verdict + ": " +
                       readable(cell.detail) + "\n";
        }
    if (!why.empty()) text += "\n" + why;
    return text + "\nruns: " + report.containment + "\n" + report.memory + "\n";
}

std::string csvReport(const Report& report) {
    std::string csv = "\"program\"";
    // The header has the problems' paths rather than their short names, and as many fields as each
    // row: the program, one a problem, and the count.
    for (const std::string& problem : report.problemPaths) csv += "," + csvField(problem);
    csv += ",\"same\"\n";
    for (std::size_t p = 0; p < report.programs.size(); ++p) {
        csv += csvField(report.programs[p]);
        for (const Cell& cell : report.cells[p]) csv += "," + csvField(cell.verdict);
        // The count is written without quotes, as a plain number, unlike the "3 of 5" of the text
        // and the page.
        csv += "," + std::to_string(sameCount(report.cells[p])) + "\n";
    }
    return csv;
}

std::string htmlReport(const Report& report) {
    // The same string is hashed for the policy and put between the style tags. The two must match
    // byte for byte, the line break at its start included, or the browser refuses the style.
    const std::string style = pageStyle;
    const std::size_t problems = report.problems.size();
    // The policy stands before the style element because a policy in a meta element applies only
    // to what follows it.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-" +
        base64(sha256(style)) +
        "'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Grades</title>\n<style>" +
        style + "</style></head>\n<body>\n<main>\n<h1>Grades</h1>\n<p>" +
        htmlText(std::to_string(report.programs.size()) + " programs on " + std::to_string(problems) +
                 " problems: limits " + report.limits + ".") +
        "</p>\n";
    // A table wider than a phone scrolls on its own, the page staying put.
    page += "<div class=\"scroll\" role=\"region\" aria-label=\"Grades\" tabindex=\"0\"><table>\n<thead><tr><th scope=\"col\">program</th>";
    for (const std::string& problem : report.problems) page += "<th scope=\"col\">" + htmlText(problem) + "</th>";
    page += "<th scope=\"col\">same</th></tr></thead>\n<tbody>\n";
    for (std::size_t p = 0; p < report.programs.size(); ++p) {
        page += "<tr><th scope=\"row\">" + htmlText(report.programs[p]) + "</th>";
        for (const Cell& cell : report.cells[p]) {
            // The class is the verdict's first word: "timed out" gives timed, and "same", with no
            // space, is taken whole. The selectors in pageStyle depend on these words, so a new or
            // renamed verdict needs its rule there.
            page += "<td class=\"" + htmlText(cell.verdict.substr(0, cell.verdict.find(' '))) + "\">";
            // The verdict is a link only if the run left a standard error file. The path is
            // encoded as an address first and then quoted for the attribute.
            page += cell.err.empty() ? htmlText(cell.verdict)
                                     : "<a href=\"" + htmlText(addressOf(cell.err)) + "\">" + htmlText(cell.verdict) + "</a>";
            if (!cell.detail.empty()) page += "<p>" + htmlText(cell.detail) + "</p>";
            if (!cell.out.empty()) page += "<p><a href=\"" + htmlText(addressOf(cell.out)) + "\">standard output</a></p>";
            page += "</td>";
        }
        page += "<td>" + std::to_string(sameCount(report.cells[p])) + " of " + std::to_string(problems) + "</td></tr>\n";
    }
    page += "</tbody></table></div>\n<h2>Problems</h2>\n<ol>\n";
    // The list numbers the paths in the order of the table's columns, whose headings hold only the
    // short names.
    for (const std::string& path : report.problemPaths) page += "<li>" + htmlText(path) + "</li>\n";
    // The first letter of memory is replaced by a capital M to begin the sentence, so that text
    // must start with "m"; substr(1) throws if it is empty.
    page += "</ol>\n<p>Each verdict links to what the program wrote on standard error, its trace.</p>\n<p>" +
            htmlText("Runs: " + report.containment + ".") + "</p>\n<p>" + htmlText("M" + report.memory.substr(1) + ".") + "</p>\n";
    return page + "</main>\n</body></html>\n";
}
