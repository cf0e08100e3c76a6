// The search tree as a Graphviz DOT graph: a box for each step forward
// (column, row, running cost after it), an ellipse for each complete
// assignment with its total (the reported one filled), a grey mark where a
// column found no row and the search stepped back, and on request the rows
// turned down, one node for each reason in each scan of a column.  Past a
// number of nodes the drawing stops and says where.
#pragma once

#include <string>
#include <vector>

#include "events.hpp"

class DotSink : public Sink {
public:
    DotSink(bool rejected, long long maxNodes) : rejected_(rejected), maxNodes_(maxNodes) {}
    void echoEnd(const Problem& problem) override;
    void column(int i) override;
    void runningCost(std::int64_t total) override;
    void candidate(int i, int j, Fate fate) override;
    void forward(int i, int j) override;
    void back(int i) override;
    void complete(std::int64_t total, bool improves, const ColumnRows& rows) override;
    void end(long line) override;
    void cut(long line, bool inEcho) override;
    // The whole graph, once the trace has ended or been cut.
    const std::string& text() const { return text_; }

private:
    bool drawing() const { return !treeCut_; }
    // Adds a node below the node of column parentColumn; false once the
    // tree is cut.
    bool addNode(int parentColumn, const std::string& attributes, const std::string& edge = "");
    // Draws the rows turned down in the current scan of column i, if asked.
    void flushRejected(int i);
    void finish(long line);

    bool rejected_;
    long long maxNodes_;
    std::string text_;
    long long nodes_ = 0;
    bool treeCut_ = false;
    std::array<long long, problem::Columns + 3> path_{};  // path_[c]: node of the row chosen for column c
    int i_ = 1;                               // the search's column position
    int pendingRow_ = 0;                      // a step forward whose running cost comes next
    std::array<std::vector<int>, 4> turnedDown_{};  // rows of the current scan, by reason
    long long bestLeaf_ = -1;
    std::int64_t best_ = Ceiling;
    ColumnRows bestRows_{};
    int m_ = 0;
    Problem problem_;  // as echoed, for the cheapest assignment
    long long complete_ = 0;
    bool stopped_ = false;                    // the trace stops before the search ended
    bool inEcho_ = false;
};
