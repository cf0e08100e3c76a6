// The profile of a search (see profile.hpp).
#include "profile.hpp"

#include "cheapest.hpp"

#include <algorithm>
#include <vector>

// Tallies the events of a replayed search and turns the tallies into a text report. The replay
// calls the event methods in trace order: echo rows, then the echoed problem, then the search's
// steps, and at last either the end or the cut. Each of them only updates counters or the best
// found so far, so nothing is formatted until the report is asked for. What the report can say
// depends on how far the trace got: a cut inside the echo leaves no sizes and no table.
void ProfileSink::echoRow(int /*row*/, const EchoedRow& /*values*/, int width) {
    ++echoRows_;
    echoWidth_ = width;
}

void ProfileSink::echoEnd(const Problem& problem) {
    n_ = problem.n;
    m_ = problem.m;
    problem_ = problem;
    echoed_ = true;
}

void ProfileSink::candidate(int i, int /*j*/, Fate fate) {
    Counts& c = columns_[static_cast<std::size_t>(i)];
    // NoneLeft marks the step past the last row, so no row was tried and none is counted.
    if (fate == Fate::NoneLeft) return;
    ++c.tried;
    // A row that is taken into the column has no rejection index and counts only as tried. If the
    // trace stops before its forward step, tried can exceed rejections plus forward by one.
    if (rejectionIndex(fate) >= 0) ++c.rejected[static_cast<std::size_t>(rejectionIndex(fate))];
}

void ProfileSink::forward(int i, int /*j*/) {
    ++columns_[static_cast<std::size_t>(i)].forward;
}

void ProfileSink::back(int i) {
    ++columns_[static_cast<std::size_t>(i)].back;
}

void ProfileSink::complete(std::int64_t total, bool improves, const ColumnRows& rows) {
    ++complete_;
    // Only an improving assignment replaces the best, so total and rows always belong together;
    // until the first one, best_ stays at Ceiling, which the report reads as none.
    if (!improves) return;
    ++improvements_;
    best_ = total;
    bestRows_ = rows;
}

void ProfileSink::end(long line) {
    lines_ = line;
    state_ = Finished;
}

void ProfileSink::cut(long line, bool inEcho) {
    lines_ = line;
    state_ = inEcho ? CutInEcho : Cut;
}

namespace {

// A table with right-aligned columns as wide as their widest cell, two
// spaces apart.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
    // Widths are settled over all rows before any text is built; the padding subtraction below
    // therefore cannot go under zero.
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            text += (c > 0 ? "  " : "") + std::string(widths[c] - row[c].size(), ' ') + row[c];
        text += "\n";
    }
    return text;
}

std::string field(const std::string& key, const std::string& value) {
    // Values start at position 22: "trace lines" has 11 characters and gets 11 spaces. A key of 22
    // or more still gets one.
    return key + std::string(key.size() < 22 ? 22 - key.size() : 1, ' ') + value + "\n";
}

}  // namespace

std::string ProfileSink::text() const {
    std::string s = field("trace lines", std::to_string(lines_));
    if (crlf_ > 0) s += field("line ends", "CR LF on " + std::to_string(crlf_) + " lines, read as LF");
    switch (state_) {
        case Finished: s += field("search", "complete"); break;
        case CutInEcho:
            s += field("search", "cut: the trace stops inside the table echo, at line " + std::to_string(lines_));
            break;
        default:
            s += field("search", "cut: the trace stops at line " + std::to_string(lines_) +
                                     ", before the search ended");
    }
    // Without the whole echo the sizes are unknown, so the report ends here with the rows read so
    // far.
    if (!echoed_) {
        s += field("echo so far", echoRows_ == 0 ? std::string("none")
                                                 : std::to_string(echoRows_) + (echoRows_ == 1 ? " row" : " rows") +
                                                       " of " + std::to_string(echoWidth_) + " values");
        return s;
    }
    // An echo with no row at all comes from N below 0, which tells no M.
    s += field("rows, columns", echoRows_ == 0 ? std::string("none: the echo is empty (N was below 0)")
                                               : std::to_string(n_) + ", " + std::to_string(m_)) + "\n";

    // With M = 0 the search still tries column 1, so its counts are shown too.
    const int last = std::max(m_, 1);
    bool unknown = false;  // rows turned down for column 1 when it was not echoed
    for (int c = 1; c <= last; ++c) unknown |= columns_[static_cast<std::size_t>(c)].rejected[3] > 0;
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"column", "candidates", "no cost", "over bound", "taken"});
    // Header and rows test the same flag, which keeps the cells under their headings.
    if (unknown) rows.back().push_back("no cost or over bound");
    rows.back().insert(rows.back().end(), {"forward", "back"});
    Counts sum;
    auto add = [&](const std::string& name, const Counts& c) {
        rows.push_back({name, std::to_string(c.tried), std::to_string(c.rejected[0]),
                        std::to_string(c.rejected[1]), std::to_string(c.rejected[2])});
        if (unknown) rows.back().push_back(std::to_string(c.rejected[3]));
        rows.back().insert(rows.back().end(), {std::to_string(c.forward), std::to_string(c.back)});
    };
    for (int c = 1; c <= last; ++c) {
        const Counts& col = columns_[static_cast<std::size_t>(c)];
        add(std::to_string(c), col);
        sum.tried += col.tried;
        for (std::size_t r = 0; r < sum.rejected.size(); ++r) sum.rejected[r] += col.rejected[r];
        sum.forward += col.forward;
        sum.back += col.back;
    }
    add("all", sum);
    s += aligned(rows) + "\n";

    s += field("complete assignments", std::to_string(complete_));
    s += field("improvements", std::to_string(improvements_));
    if (best_ < Ceiling) {
        std::string best;
        // Rows are listed by column from 1, as slot 0 is not a column; with M = 0 the list is
        // empty.
        for (int c = 1; c <= m_; ++c) best += (c > 1 ? " " : "") + std::to_string(bestRows_[static_cast<std::size_t>(c)]);
        s += field("best total", std::to_string(best_));
        s += field("best rows", best);
    } else {
        // Only a finished search can say there is no solution; after a cut, one might still have
        // followed.
        s += field("best total", state_ == Finished ? "none (-1)" + whyNone(problem_) : "none yet");
    }
    // The comparison needs the final best, so it waits for a finished search; an empty answer adds
    // no line.
    const std::string missed = state_ == Finished ? missedCheapest(problem_, best_) : "";
    if (!missed.empty()) s += field("cheapest", missed);
    return s;
}
