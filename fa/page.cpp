// The page that plays a search (see page.hpp).
#include "page.hpp"

#include "lib/embedded.hpp"
#include "lib/pieces.hpp"
#include "lib/questions.hpp"
#include "lib/result_json.hpp"

#include "cheapest.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <charconv>
#include <cstdio>
#include <cstddef>

// The page's files and the programs built for WebAssembly, embedded at
// build time (see page/build/embed.cmake and wasm.cmake); the programs are empty where
// they were not built.
HOZZA_EMBEDDED(pageHtml)
HOZZA_EMBEDDED(pageCss)
HOZZA_EMBEDDED(pageScriptsJs)
HOZZA_EMBEDDED(pageStateJs)
HOZZA_EMBEDDED(pageRunJs)
HOZZA_EMBEDDED(pageWorkerJs)
HOZZA_EMBEDDED(programHozzarendelesJs)
HOZZA_EMBEDDED(programHozzarendelesWasm)
HOZZA_EMBEDDED(programCompanionJs)
HOZZA_EMBEDDED(programCompanionWasm)
HOZZA_EMBEDDED(tourReaderWasm)

namespace {

// bytes in base64, for a data block of the page.
std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        unsigned v = static_cast<unsigned char>(bytes[at]) << 16;
        if (left > 1) v |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (left > 2) v |= static_cast<unsigned char>(bytes[at + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += left > 1 ? digits[(v >> 6) & 63] : '=';
        out += left > 2 ? digits[v & 63] : '=';
    }
    return out;
}

}  // namespace

void PageSink::step(char code, std::optional<std::int64_t> value) {
    ++held_;
    steps_ += code;
    if (!value) return;
    char digits[24];
    steps_.append(digits, std::to_chars(digits, digits + sizeof digits, *value).ptr);
}

void PageSink::banner() { step(letterOf("banner")); }

void PageSink::echoRow(int row, const EchoedRow& values, int width) {
    echo_.emplace_back(values.begin(), values.begin() + width);
    step(letterOf("echoRow"), row);
}

void PageSink::echoEnd(const Problem& problem) {
    n_ = problem.n;
    m_ = problem.m;
    echoed_ = problem;
    // Only where some cost is negative can the search miss the cheapest.
    if (hasNegativeCost(problem)) cheapest_ = cheapestAssignment(problem);
    step(letterOf("echoEnd"));
}

void PageSink::column(int i) { step(letterOf("column"), i); }

void PageSink::runningCost(std::int64_t total) { step(letterOf("running"), total); }

void PageSink::candidate(int i, int j, Fate fate) {
    // The line where the search turns down, over the bound, the row of the
    // cheapest assignment at a column whose rows before it are that
    // assignment's: there its cut lost it.  The search comes to those rows
    // only once, as it goes through them in order.  The line that shows it
    // turned down is the next one, the next row's (the page shows no fate
    // before the line that decides it).
    if (cheapest_.found && lostAt_ == 0 && fate == Fate::OverBound && i <= m_ &&
        cheapest_.rows[static_cast<std::size_t>(i)] == j) {
        bool same = true;
        for (int c = 1; c < i; ++c) same = same && x_[static_cast<std::size_t>(c)] == cheapest_.rows[static_cast<std::size_t>(c)];
        if (same) lostAt_ = held_ + 2;
    }
    step(infoOf(fate).letter, j);
}

void PageSink::check(int k) { step(letterOf("check"), k); }

void PageSink::forward(int i, int j) {
    x_[static_cast<std::size_t>(i)] = j;
    ++traced_.forward;
    step(letterOf("which"), j);
}

void PageSink::back(int i) {
    x_[static_cast<std::size_t>(i)] = 0;
    step(letterOf("back"));
}

void PageSink::complete(std::int64_t total, bool improves, const ColumnRows& rows) {
    ++traced_.complete;
    if (improves) {
        traced_.found = true;
        traced_.total = total;
        traced_.rows = rows;
    }
    step(letterOf(improves ? "improves" : "complete"), total);
}

void PageSink::end(long line) { lines_ = line; }

void PageSink::cut(long line, bool inEcho) {
    lines_ = line;
    // A full page stops reading there (Reader::lastLine): the trace goes on.
    ending_ = held_ >= maxLines_ ? "capped" : inEcho ? "cut in echo" : "cut";
    traced_.done = false;
}

namespace {

// The program's answer to the echoed problem, as its search gives it once
// the page stops reading and the trace with it (lib/pieces.hpp), in the
// shape of the program's --json (lib/result_json.hpp): "null" where
// the echo cannot tell it (no column echoed: with M = 0 the search takes
// column 1, which the echo leaves out), or where there is no memory for it.
std::string answerOf(const Problem& problem) {
    const int n = problem.n, m = problem.m;
    if (n < 0 || m < 1) return "null";
    const problem::CostTable tabla = tableOf(problem);
    need::NeedTable table;
    need::Answer answer;
    if (!need::build(table, tabla, n, m) || !need::answer(table, tabla, answer)) return "null";
    return resultjson::text(resultjson::statusOf(tabla, n, m, answer.total), answer.total, answer.rows, m);
}

}  // namespace

namespace {

// text as a JSON string: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// What the page's scripts take from the program beside each trace's data
// (which holds its labels and the ceiling): the rest of the trace's format,
// the problem's limits and the exercise's kinds of question, from
// lib/trace_format.hpp, lib/problem.hpp and lib/questions.hpp, as a script
// that comes before them all, in the page and in its Worker.
std::string formatScript() {
    std::string kinds;
    for (const questions::Kind& kind : questions::kinds) {
        std::string asks;
        for (std::string_view name : kind.asks)
            if (!name.empty()) asks += (asks.empty() ? "" : ",") + jsonString(name);
        kinds += std::string(kinds.empty() ? "" : ",") + "{\"id\":" + jsonString(kind.id) + ",\"words\":" +
                 jsonString(kind.words) + ",\"asks\":[" + asks + "]}";
    }
    return "const PageFormat = {\"echoAfter\":" + jsonString(traceformat::EchoAfter) +
           ",\"rows\":" + std::to_string(problem::Rows) + ",\"columns\":" + std::to_string(problem::Columns) +
           ",\"kinds\":[" + kinds + "]};\n";
}

// The page with each mark of its own (the first of each in the page as
// embedded) replaced by what goes there.  The marks are looked for in the
// page's own text only, never in what has gone in already: a tour's note
// may hold any text, a mark too.
std::string filled(const std::string& page, const std::vector<std::pair<std::string, std::string>>& fills) {
    std::vector<std::pair<std::size_t, const std::pair<std::string, std::string>*>> places;
    for (const auto& fill : fills) {
        const std::size_t at = page.find(fill.first);
        if (at != std::string::npos) places.emplace_back(at, &fill);
    }
    std::sort(places.begin(), places.end());
    std::string out;
    std::size_t from = 0;
    for (const auto& [at, fill] : places) {
        if (at < from) continue;  // one mark inside another: none of the page's is
        out.append(page, from, at - from);
        out += fill->second;
        from = at + fill->first.size();
    }
    return out.append(page, from, std::string::npos);
}

}  // namespace

std::string PageSink::data() const {
    // The data block: numbers, letters and these few marks only, so nothing
    // in it can end the script element that holds it.
    std::string echo = "[";
    for (std::size_t r = 0; r < echo_.size(); ++r) {
        echo += r > 0 ? ",[" : "[";
        for (std::size_t c = 0; c < echo_[r].size(); ++c) echo += (c > 0 ? "," : "") + std::to_string(echo_[r][c]);
        echo += "]";
    }
    echo += "]";
    // The trace's labels and ceiling, so that the page writes the lines as the
    // program does without a copy of its own.
    using namespace traceformat;
    std::string labels = "{";
    for (const auto& [name, label] : {std::pair<const char*, std::string_view>{"banner", Banner}, {"column", Column},
                                      {"running", Running}, {"candidate", Candidate}, {"check", Check},
                                      {"which", Which}, {"back", Back}, {"complete", Complete}})
        labels += std::string(labels.size() > 1 ? "," : "") + "\"" + name + "\":\"" + std::string(label) + "\"";
    labels += "}";
    // The letters of the steps, and what becomes of a row, from their one
    // home (events.hpp), so that the page has no copy of its own.
    std::string kinds = "{";
    for (const StepLetter& s : stepLetters)
        kinds += std::string(kinds.size() > 1 ? "," : "") + "\"" + std::string(s.kind) + "\":\"" + s.letter + "\"";
    kinds += "}";
    std::string fateList = "[";
    for (const FateInfo& f : fates)
        fateList += std::string(fateList.size() > 1 ? "," : "") + "{\"id\":\"" + std::string(f.id) + "\",\"letter\":\"" +
                    f.letter + "\",\"name\":\"" + std::string(f.name) + "\",\"rejects\":" +
                    (f.rejects ? "true" : "false") + "}";
    fateList += "]";
    std::string cheapest = "null";
    if (cheapest_.found) {
        cheapest = "{\"total\":" + std::to_string(cheapest_.total) + ",\"rows\":[";
        for (int c = 1; c <= m_; ++c)
            cheapest += (c > 1 ? "," : "") + std::to_string(cheapest_.rows[static_cast<std::size_t>(c)]);
        cheapest += "],\"lostAt\":" + std::to_string(lostAt_) + "}";
    }
    // The search cut four ways (bounds.hpp), where the echo shows the
    // columns it searches and they are asked for; and the tour, if one was
    // given.
    std::string bounds = "null";
    if (bounds_ && m_ > 0) bounds = boundsData(echoed_, traced_);
    return "{\"labels\":" + labels + ",\"kinds\":" + kinds + ",\"fates\":" + fateList +
           ",\"ceiling\":" + std::to_string(Ceiling) + ",\"cheapest\":" + cheapest +
           ",\"answer\":" + (ending_ == "capped" ? answerOf(echoed_) : std::string("null")) +
           ",\"echo\":" + echo + ",\"n\":" + std::to_string(n_) + ",\"m\":" + std::to_string(m_) +
           ",\"maxLines\":" + std::to_string(maxLines_) + ",\"held\":" + std::to_string(held_) +
           ",\"lines\":" + std::to_string(lines_) + ",\"ending\":\"" + ending_ + "\",\"bounds\":" + bounds +
           ",\"tour\":" +
           (tour_.empty() ? std::string("null") : tourJson(tour_) + ",\"tourTitle\":" + tourTitleJson(tourTitle_)) +
           ",\"steps\":\"" + steps_ + "\"}";
}

bool PageSink::canWritePages() { return pageHtmlSize > 0; }

std::string PageSink::text() const {
    // The programs that Run feeds a problem typed in: the script of the
    // Worker that runs them (their em++ factories, then the modules it
    // uses), which the page reads as text, and their WebAssembly as data
    // blocks.
    std::string programs;
    if (programHozzarendelesWasmSize > 0 && programCompanionWasmSize > 0) {
        programs = "<script type=\"text/plain\" id=\"page-worker\">\n" +
                   embedded(programHozzarendelesJs, programHozzarendelesJsSize) +
                   embedded(programCompanionJs, programCompanionJsSize) + formatScript() +
                   embedded(pageStateJs, pageStateJsSize) +
                   embedded(pageRunJs, pageRunJsSize) + embedded(pageWorkerJs, pageWorkerJsSize) + "</script>\n" +
                   "<script type=\"application/octet-stream\" id=\"wasm-hozzarendeles\">" +
                   base64(embedded(programHozzarendelesWasm, programHozzarendelesWasmSize)) + "</script>\n" +
                   "<script type=\"application/octet-stream\" id=\"wasm-companion\">" +
                   base64(embedded(programCompanionWasm, programCompanionWasmSize)) + "</script>\n";
    }
    // The companion's tour reader, which the page runs itself to read the
    // tour in its address (page/tour.js).
    if (tourReaderWasmSize > 0)
        programs += "<script type=\"application/octet-stream\" id=\"wasm-tour\">" +
                    base64(embedded(tourReaderWasm, tourReaderWasmSize)) + "</script>\n";
    // The page's scripts, in their order (CMakeLists.txt), after the
    // format they read.
    const std::string script = formatScript() + embedded(pageScriptsJs, pageScriptsJsSize);
    return filled(embedded(pageHtml, pageHtmlSize), {{"/*PAGE CSS*/", embedded(pageCss, pageCssSize)},
                                                     {"/*PAGE DATA*/", data()},
                                                     {"<!--PAGE PROGRAMS-->", programs},
                                                     {"/*PAGE JS*/", script}});
}
