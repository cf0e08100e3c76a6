// A tour of a search (see tour.hpp).
#include "tour.hpp"

#include <algorithm>
#include <cstdio>

namespace {

// The byte at in text, as a message shows it.
std::string byteAt(const std::string& text, std::size_t at) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(text[at]));
    return hex;
}

// Where line is not UTF-8: the place of its first bad byte, or npos.
std::size_t notUtf8(const std::string& line) {
    for (std::size_t at = 0; at < line.size();) {
        const auto b = static_cast<unsigned char>(line[at]);
        const int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (more < 0 || (more == 1 && b < 0xc2) || at + static_cast<std::size_t>(more) >= line.size())
            return at;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(line[at + static_cast<std::size_t>(k)]) >> 6) != 2) return at;
        at += static_cast<std::size_t>(more) + 1;
    }
    return std::string::npos;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line as a message shows it: quoted, anything unprintable escaped, and
// shortened when long.
std::string quotedLine(const std::string& line) {
    std::size_t cut = std::min<std::size_t>(line.size(), 60);
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    std::string out = "\"";
    for (std::size_t at = 0; at < cut; ++at)
        out += static_cast<unsigned char>(line[at]) < 0x20 ? "\\x" + byteAt(line, at).substr(2) : std::string(1, line[at]);
    return out + (cut < line.size() ? "...\"" : "\"");
}

}  // namespace

std::vector<Stop> readTour(const std::string& text, const std::string& name) {
    std::vector<Stop> stops;
    long number = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        from = to + 1;
        ++number;
        const std::string where = name + ", line " + std::to_string(number) + ": ";
        const std::size_t bad = notUtf8(line);
        if (bad != std::string::npos)
            throw TourRefusal{where + "expected text in UTF-8, found the byte " + byteAt(line, bad)};
        std::size_t at = 0;
        while (at < line.size() && blank(line[at])) ++at;
        if (at == line.size()) continue;
        const std::size_t digits = at;
        long long stop = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
            if (at - digits < 15) stop = stop * 10 + (line[at] - '0');
            ++at;
        }
        if (at == digits || at - digits > 15 || stop < 1 || (at < line.size() && !blank(line[at])))
            throw TourRefusal{where + "expected a trace line number (1 or more), then the stop's note, found " +
                              quotedLine(line)};
        // The note: its blanks at the ends dropped, each run of them within
        // it one space, as the page keeps a note.
        std::string note;
        for (; at < line.size(); ++at) {
            if (!blank(line[at])) note += line[at];
            else if (!note.empty() && note.back() != ' ') note += ' ';
        }
        if (!note.empty() && note.back() == ' ') note.pop_back();
        stops.push_back(Stop{stop, note});
    }
    return stops;
}

void checkTour(const std::vector<Stop>& stops, const std::string& name, long long held, bool whole) {
    for (std::size_t k = 0; k < stops.size(); ++k) {
        if (stops[k].line <= held) continue;
        throw TourRefusal{name + ": stop " + std::to_string(k + 1) + " names trace line " +
                          std::to_string(stops[k].line) + ", but " +
                          (whole ? "the trace has " + std::to_string(held) + " lines"
                                 : "the page holds only the trace's first " + std::to_string(held) + " lines")};
    }
}

std::string tourJson(const std::vector<Stop>& stops) {
    std::string json = "[";
    for (std::size_t k = 0; k < stops.size(); ++k) {
        json += std::string(k > 0 ? "," : "") + "{\"line\":" + std::to_string(stops[k].line) + ",\"note\":\"";
        for (char c : stops[k].note) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", b);
                json += escape;
            } else {
                json += c;
            }
        }
        json += "\"}";
    }
    return json + "]";
}
