// The page that plays a search step by step: one self-contained HTML file
// (its CSS and JavaScript inline, no request to any server) that shows, at
// each line of the trace, the cost table with the assignment and the row
// under consideration, the running cost, the bound, the best so far, the
// trace itself and the current branch.
//
// This side hands the page what the replay found, one step for each trace
// line, as a data block; the page's script draws and moves through them and
// does not search.  A step is a letter and, for most, a number; the letters
// are in events.hpp (stepLetters and fates), and the data hands them to the
// page.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bounds.hpp"
#include "cheapest.hpp"
#include "events.hpp"
#include "tour.hpp"

class PageSink : public Sink {
public:
    // bounds: whether the data holds the bounds compared (bounds.hpp).
    PageSink(long long maxLines, bool bounds) : maxLines_(maxLines), bounds_(bounds) {}
    void banner() override;
    void echoRow(int row, const EchoedRow& values, int width) override;
    void echoEnd(const Problem& problem) override;
    void column(int i) override;
    void runningCost(std::int64_t total) override;
    void candidate(int i, int j, Fate fate) override;
    void check(int k) override;
    void forward(int i, int j) override;
    void back(int i) override;
    void complete(std::int64_t total, bool improves, const ColumnRows& rows) override;
    void end(long line) override;
    void cut(long line, bool inEcho) override;
    // The data the page plays, as JSON: the echo, the sizes, the steps.
    std::string data() const;
    // The whole page, the data inline.
    std::string text() const;
    // The tour the page is to offer (--tour), its stops checked already, and
    // its title ("" for none).
    void setTour(std::vector<Stop> stops, std::string title) {
        tour_ = std::move(stops);
        tourTitle_ = std::move(title);
    }
    long long held() const { return held_; }
    // Whether the page holds the whole trace, to its end.
    bool whole() const { return ending_ == "complete"; }
    // Whether this build holds the page's files: the companion built for
    // WebAssembly, which runs inside a page, does not.
    static bool canWritePages();

private:
    // Adds the step of the next trace line, with its number where it has
    // one.  Every line read is held: a full page reads no further
    // (Reader::lastLine).
    void step(char code, std::optional<std::int64_t> value = std::nullopt);

    long long maxLines_;
    bool bounds_;
    std::string steps_;
    long held_ = 0;   // trace lines the page holds
    long lines_ = 0;  // trace lines read, as end or cut tell it
    std::vector<std::vector<std::int64_t>> echo_;
    int n_ = -1, m_ = -1;
    std::string ending_ = "complete";
    // The cheapest assignment where some cost is negative, and the line
    // where the search's cut lost it (0: it did not, or not yet).
    Cheapest cheapest_;
    long lostAt_ = 0;
    ColumnRows x_{};  // the rows the columns hold, as the search goes
    // The problem as echoed and the program's search as its trace shows it,
    // for the bounds compared (bounds.hpp).
    Problem echoed_;
    Tally traced_;
    std::vector<Stop> tour_;
    std::string tourTitle_;
};
