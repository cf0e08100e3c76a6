// The page that plays a search (see page.hpp).
#include "page.hpp"

#include <string_view>
#include <utility>

#include <charconv>
#include <cstddef>

// The page's files, embedded at build time (see embed.cmake).
extern const char pageHtml[];
extern const char pageCss[];
extern const char pageJs[];
extern const char pageTreeJs[];
extern const char pageStateJs[];
extern const char pageWordsJs[];

void PageSink::step(char code) {
    if (held_ >= maxLines_) return;
    ++held_;
    steps_ += code;
}

void PageSink::step(char code, std::int64_t value) {
    if (held_ >= maxLines_) return;
    ++held_;
    steps_ += code;
    char digits[24];
    steps_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void PageSink::banner() { step('F'); }

void PageSink::echoRow(int row, const TableRow& values, int width) {
    echo_.emplace_back(values.begin(), values.begin() + width);
    step('E', row);
}

void PageSink::echoEnd(const Problem& problem) {
    n_ = problem.n;
    m_ = problem.m;
    step('e');
}

void PageSink::column(int i) { step('i', i); }

void PageSink::runningCost(std::int64_t total) { step('c', total); }

namespace {

// The letter of a " j:" step, by what becomes of the row.
char codeOf(Fate fate) {
    switch (fate) {
    case Fate::NoCost: return 'n';
    case Fate::OverBound: return 'o';
    case Fate::Taken: return 't';
    case Fate::NoCostOrOverBound: return 'u';
    case Fate::Takes: return 'a';
    case Fate::NoneLeft: return 'x';
    }
    return 'x';
}

}  // namespace

void PageSink::candidate(int /*i*/, int j, Fate fate) { step(codeOf(fate), j); }

void PageSink::check(int k) { step('k', k); }

void PageSink::forward(int /*i*/, int j) { step('m', j); }

void PageSink::back(int /*i*/) { step('v'); }

void PageSink::complete(std::int64_t total, bool improves, const Rows& /*rows*/) {
    step(improves ? 'B' : 'I', total);
}

void PageSink::end(long line) { lines_ = line; }

void PageSink::cut(long line, bool inEcho) {
    lines_ = line;
    ending_ = inEcho ? "cut in echo" : "cut";
}

namespace {

// Replaces the first `mark` in page by `with`.
void fill(std::string& page, const std::string& mark, const std::string& with) {
    const std::size_t at = page.find(mark);
    if (at != std::string::npos) page.replace(at, mark.size(), with);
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
    return "{\"labels\":" + labels + ",\"ceiling\":" + std::to_string(Ceiling) +
           ",\"echo\":" + echo + ",\"n\":" + std::to_string(n_) + ",\"m\":" + std::to_string(m_) +
           ",\"held\":" + std::to_string(held_) + ",\"lines\":" + std::to_string(lines_) +
           ",\"ending\":\"" + ending_ + "\",\"steps\":\"" + steps_ + "\"}";
}

std::string PageSink::text() const {
    std::string page = pageHtml;
    fill(page, "/*PAGE CSS*/", pageCss);
    fill(page, "/*PAGE DATA*/", data());
    fill(page, "/*PAGE JS*/", std::string(pageStateJs) + pageWordsJs + pageTreeJs + pageJs);
    return page;
}
