// The search tree as a DOT graph (see dot.hpp).
#include "dot.hpp"

#include "cheapest.hpp"

namespace {

// "row 3" or "rows 1, 3–5": runs of consecutive rows shortened.
std::string rowList(const std::vector<int>& rows) {
    std::string s = rows.size() == 1 ? "row " : "rows ";
    for (std::size_t a = 0; a < rows.size();) {
        // Only ascending neighbours join a run, so b stops at the last row of the run that starts
        // at a. For 1, 3, 4, 5 the first pass writes "1" and the second, with a = 1 and b = 3,
        // writes ", 3–5".
        std::size_t b = a;
        while (b + 1 < rows.size() && rows[b + 1] == rows[b] + 1) ++b;
        if (a > 0) s += ", ";
        s += std::to_string(rows[a]);
        // A run of two saves nothing as a range, so 3, 4 stays "3, 4".
        if (b > a) s += (b == a + 1 ? ", " : "\xe2\x80\x93") + std::to_string(rows[b]);
        a = b + 1;
    }
    return s;
}

}  // namespace

// On success the new node's number is left in nodes_, where callers pick it up. Column 0 stands
// for the start node n0.
bool DotSink::addNode(int parentColumn, const std::string& attributes, const std::string& edge) {
    if (treeCut_) return false;
    const long long parent = path_[static_cast<std::size_t>(parentColumn)];
    // With a limit of 300, node 300 is drawn and the next attempt draws the note instead, hung
    // where that node would have gone. Setting treeCut_ keeps the note from being written twice.
    if (nodes_ >= maxNodes_) {
        treeCut_ = true;
        text_ += "  cut [label=\"tree cut here:\\nonly the first " + std::to_string(maxNodes_) +
                 " nodes are drawn\", shape=note, style=filled, fillcolor=lightyellow];\n  n" +
                 std::to_string(parent) + " -> cut [style=dotted];\n";
        return false;
    }
    ++nodes_;
    text_ += "  n" + std::to_string(nodes_) + " [" + attributes + "];\n  n" + std::to_string(parent) +
             " -> n" + std::to_string(nodes_) + (edge.empty() ? "" : " [" + edge + "]") + ";\n";
    return true;
}

// Assigns text_ instead of appending, so it must come before any node is added.
void DotSink::echoEnd(const Problem& problem) {
    m_ = problem.m;
    problem_ = problem;
    text_ =
        "digraph search {\n"
        "  graph [fontname=\"Helvetica\", labelloc=b, rankdir=LR, ranksep=0.3, nodesep=0.08, size=\"30,30\"];\n"
        "  node [shape=box, style=rounded, fontname=\"Helvetica\", fontsize=10, height=0.3, margin=\"0.06,0.02\"];\n"
        "  edge [arrowsize=0.5];\n"
        "  n0 [label=\"start\", shape=ellipse];\n";
}

void DotSink::column(int i) { i_ = i; }

void DotSink::candidate(int /*i*/, int j, Fate fate) {
    // The two fates let out here have rejectionIndex -1, which the cast below would turn into a
    // huge index.
    if (!rejected_ || fate == Fate::Takes || fate == Fate::NoneLeft) return;
    turnedDown_[static_cast<std::size_t>(rejectionIndex(fate))].push_back(j);
}

// Ends a scan: forward, back and cut call it before drawing anything of their own. The lists are
// emptied even when nothing is drawn, or rows would pile up past the cut and leak into the next
// scan.
void DotSink::flushRejected(int i) {
    for (std::size_t reason = 0; reason < turnedDown_.size(); ++reason) {
        std::vector<int>& rows = turnedDown_[reason];
        if (!rows.empty() && drawing())
            addNode(i - 1,
                    "label=\"" + rowList(rows) + ":\\n" + std::string(fateName(rejections[reason])) +
                        "\", style=dashed, color=firebrick, fontcolor=firebrick",
                    "style=dashed, color=firebrick");
        rows.clear();
    }
}

// The node has to wait, since its label needs the running cost that a later event brings.
void DotSink::forward(int i, int j) {
    flushRejected(i);
    pendingRow_ = j;
}

void DotSink::runningCost(std::int64_t total) {
    // A running cost also follows a step back and opens the search; with no row pending it adds no
    // node.
    if (pendingRow_ == 0) return;
    const int i = i_;  // the column that the row took: "i:" comes after this line
    if (drawing() && addNode(i - 1, "label=\"column " + std::to_string(i) + ": row " +
                                        std::to_string(pendingRow_) + "\\nrunning " + std::to_string(total) + "\""))
        path_[static_cast<std::size_t>(i)] = nodes_;
    pendingRow_ = 0;
}

void DotSink::back(int i) {
    flushRejected(i);
    if (drawing())
        addNode(i - 1, "label=\"column " + std::to_string(i) + ": no row\", shape=plaintext, fontcolor=gray40",
                "style=dashed, color=gray60, arrowhead=tee");
}

void DotSink::complete(std::int64_t total, bool improves, const ColumnRows& rows) {
    ++complete_;
    // Stays -1 when the leaf is not drawn. An improving total then overwrites bestLeaf_ with -1,
    // so an earlier, worse leaf is not filled as the best.
    long long leaf = -1;
    // The search already stands one past the last column: with 3 columns i_ is 4, and the leaf
    // hangs from the node of column 3.
    if (drawing() && addNode(i_ - 1, "label=\"total " + std::to_string(total) + "\", shape=ellipse"))
        leaf = nodes_;
    if (improves) {
        best_ = total;
        bestRows_ = rows;
        bestLeaf_ = leaf;
    }
}

void DotSink::end(long line) { finish(line); }

void DotSink::cut(long line, bool inEcho) {
    // Both flags must be set before finish, which words the label by them.
    stopped_ = true;
    inEcho_ = inEcho;
    if (inEcho) {
        text_ = "digraph search {\n  graph [fontname=\"Helvetica\"];\n"
                "  n0 [label=\"the trace stops inside the table echo\", shape=note];\n";
    } else {
        // The trace may break off in mid-scan, with no step to flush its rows. This can itself cut
        // the tree, so treeCut_ is tested afterwards.
        flushRejected(i_);
        if (!treeCut_)
            text_ += "  end [label=\"the trace ends here\", shape=note, style=filled, fillcolor=mistyrose];\n"
                     "  n" + std::to_string(path_[static_cast<std::size_t>(std::max(i_ - 1, 0))]) +
                     " -> end [style=dotted];\n";
    }
    finish(line);
}

void DotSink::finish(long line) {
    // DOT merges a repeated node statement into the earlier one, so the leaf already written is
    // filled and relabelled here, once no better total can come.
    if (bestLeaf_ >= 0)
        text_ += "  n" + std::to_string(bestLeaf_) + " [style=filled, fillcolor=gold, penwidth=2, label=\"total " +
                 std::to_string(best_) + "\\nbest\"];\n";
    std::string label;
    if (inEcho_) {
        label = "the trace stops inside the table echo, at line " + std::to_string(line);
    } else {
        // A trace that stops early has a best so far, never a final answer.
        if (stopped_) label = "the trace stops at line " + std::to_string(line) + ", before the search ended\\n";
        // best_ starts at Ceiling, so a lower value means some assignment improved on it.
        if (best_ < Ceiling) {
            label += std::string(stopped_ ? "best so far: total " : "best total ") + std::to_string(best_) + ", rows";
            for (int c = 1; c <= m_; ++c) label += " " + std::to_string(bestRows_[static_cast<std::size_t>(c)]);
            if (bestLeaf_ < 0) label += " (not in the picture)";
        } else if (stopped_) {
            label += "best so far: none yet";
        } else {
            label += "no assignment below " + std::to_string(Ceiling) + " (-1)";
        }
        const std::string missed = stopped_ ? "" : missedCheapest(problem_, best_);
        if (!missed.empty()) {
            // Splits at the first ": ", keeping the colon and dropping the space: "a: b" becomes
            // "a:" with "b" below it.
            const std::size_t reason = missed.find(": ");  // on a line of its own
            label += "\\nthe cheapest assignment: " + missed.substr(0, reason) + ":\\n" + missed.substr(reason + 2);
        }
        label += "\\ncomplete assignments: " + std::to_string(complete_) + ", trace lines: " + std::to_string(line);
        if (treeCut_) label += "\\ntree cut after " + std::to_string(maxNodes_) + " nodes";
    }
    // Closes the brace opened by echoEnd or cut, so nothing may be appended after this.
    text_ += "  label=\"" + label + "\";\n}\n";
}
