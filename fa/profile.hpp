// The profile of a search: for each column the candidate rows tried, those
// turned down for each reason, the steps forward and back; then the complete
// assignments, how many improved the best, the best total and its rows, and
// the number of trace lines.  It keeps counts only: memory stays the same
// however long the trace.
#pragma once

#include <string>

#include "events.hpp"

class ProfileSink : public Sink {
public:
    void echoRow(int row, const EchoedRow& values, int width) override;
    void echoEnd(const Problem& problem) override;
    void candidate(int i, int j, Fate fate) override;
    void forward(int i, int j) override;
    void back(int i) override;
    void complete(std::int64_t total, bool improves, const ColumnRows& rows) override;
    void end(long line) override;
    void cut(long line, bool inEcho) override;
    // The lines of the trace that ended in CR LF, to be named in the profile.
    void lineEnds(long crlf) { crlf_ = crlf; }
    // The profile as text.
    std::string text() const;

private:
    struct Counts {
        long long tried = 0;
        std::array<long long, 4> rejected{};  // by Fate: no cost, over bound, taken, one of the first two
        long long forward = 0;
        long long back = 0;
    };
    int n_ = 0, m_ = 0;
    Problem problem_;  // as echoed, for the cheapest assignment
    int echoRows_ = 0, echoWidth_ = 0;
    bool echoed_ = false;
    std::array<Counts, problem::Columns + 2> columns_{};
    long long complete_ = 0, improvements_ = 0;
    std::int64_t best_ = Ceiling;
    ColumnRows bestRows_{};
    long lines_ = 0;  // the last line read, as end or cut tell it
    long crlf_ = 0;
    enum { Running, Finished, Cut, CutInEcho } state_ = Running;
};
