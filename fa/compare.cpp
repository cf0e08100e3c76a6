// A student's trace compared with the search's (see compare.hpp).
#include "compare.hpp"

#include <cerrno>
#include <cstring>

#include "replay.hpp"

using namespace traceformat;

namespace {

// The comparison has all it needs: the replay goes no further.
struct Stop {};

// The student's trace, a line at a time.  Unlike the search's, it is read
// as it stands: a CR before the LF and a last line without its LF are
// differences to point out, not line ends to forgive.
struct StudentLines {
    // Borrowed: nothing here opens, rewinds or closes it, so reading starts wherever the stream
    // stands.
    std::FILE* file;
    long number = 0;
    // The next line into line; false at the end.  ended: it had its LF.
    bool next(std::string& line, bool& ended) {
        // Cleared first, because the caller's string may still hold an earlier line; the bytes are
        // then appended one at a time.
        line.clear();
        // An int rather than a char, so that EOF stays apart from the byte 0xff.
        int c = std::getc(file);
        // End of input before any byte means there is no further line, and ended is left as it
        // was. So "a\n" gives one line, while "a\nb" gives two, the second with ended false.
        if (c == EOF) return checked(false);
        while (c != EOF && c != '\n') {
            // Only the first 4096 bytes are kept, which bounds the memory, but the loop still
            // reads on to the LF, so the next call starts at the start of a line.
            if (line.size() < 4096) line += static_cast<char>(c);
            c = std::getc(file);
        }
        ended = c == '\n';
        ++number;
        return checked(true);
    }
    // getc returns EOF both at the end and on a failure, so both exits of next() ask ferror here;
    // otherwise a failed read would pass for a trace that ends early. Where errno is 0 the text of
    // EIO is used, as strerror(0) would describe no error.
    bool checked(bool got) {
        if (std::ferror(file)) throw StudentUnreadable{std::strerror(errno != 0 ? errno : EIO)};
        return got;
    }
};

std::string number(std::int64_t v) { return std::to_string(v); }
// A term of a sum as written out: negative ones in brackets.
std::string term(std::int64_t v) { return v < 0 ? "(" + number(v) + ")" : number(v); }

// What the last line of the search was a part of, for the lines that
// follow it: where the search came from decides what they mean.
enum class Move { Start, Forward, Back, Complete };

// Takes the replay's events in trace order, rebuilds from each the line the search writes, and
// holds the student's next line against it in line(). The private fields follow the search's
// state, so that a reason can be put in words from them; they keep moving after a difference,
// since the result still depends on what comes later.
class CompareSink : public Sink {
public:
    CompareSink(StudentLines& student, bool wantResult) : student_(student), wantResult_(wantResult) {}

    Comparison comparison;
    long lines = 0;  // of the search's trace so far

    void banner() override { line(std::string(Banner), "the trace starts with the banner"); }
    // The width counts column 0, which holds the pair count, so width 4 means 3 columns of costs.
    void echoRow(int row, const EchoedRow& values, int width) override {
        std::string text;
        for (int c = 0; c < width; ++c) text += number(values[static_cast<std::size_t>(c)]) + std::string(EchoAfter);
        const int m = width - 1;
        const std::string tab = ", each followed by a " + std::string(EchoAfterName);
        if (row == 0)
            line(text, "the table echo starts with row 0, all zeros: one for column 0" +
                           std::string(m > 0 ? " and one for each of the " + number(m) + " columns" : "") + tab);
        else
            line(text, "the table echo gives row " + number(row) + ": its pair count" +
                           (m > 0 ? ", then its costs for columns 1 to " + number(m) + " (0 where it has none)" : "") +
                           tab);
    }
    // The size and costs are kept from here on: the reasons given for later events read p_, so
    // this has to come before the first column.
    void echoEnd(const Problem& problem) override {
        p_ = problem;
        line("", "the table echo ends with an empty line after its last row, row " + number(p_.n));
    }
    // The event before this one left its kind in move_, and that alone tells what the same line
    // means: a column number follows a start, a step forward, a step back or a complete
    // assignment.
    void column(int i) override {
        std::string why;
        switch (move_) {
        case Move::Start: why = "the search starts at column 1"; break;
        case Move::Forward:
            why = "column " + number(i - 1) + " has its row, and the search moves on to column " + number(i) +
                  (i > p_.m ? ", past the last one: every column has a row" : "");
            break;
        case Move::Back:
            why = i == 0 ? "the search steps back from column 1 to column 0: the search is over"
                         : "the search steps back to column " + number(i);
            break;
        case Move::Complete:
            why = "with the complete assignment recorded, the search steps back to column " + number(i) +
                  " for its next row";
            break;
        }
        i_ = i;
        line(std::string(Column) + number(i), why);
    }
    // Relies on the order of events. After a step forward the running cost comes before the next
    // column's line, so i_ is still the column that just took row j_; after a step back the
    // column's line comes first, so i_ is already the column returned to.
    void runningCost(std::int64_t total) override {
        std::string why;
        if (move_ == Move::Start) {
            why = "the running cost starts at 0";
        } else if (move_ == Move::Forward) {
            const std::size_t c = static_cast<std::size_t>(i_);
            // Taken from the two totals rather than from the table, so it also works where M is 0
            // and the echo has no such cost. Going from 7 to 5 stores -2, shown as "7 + (-2) = 5",
            // and coming back shows "5 - (-2) = 7".
            added_[c] = total - total_;
            why = i_ <= p_.m ? "the search adds row " + number(j_) + "'s cost for column " + number(i_) +
                                   " to the running cost, " + number(total_) + " + " + term(added_[c]) + " = " +
                                   number(total)
                             : "the search adds row " + number(j_) + "'s cost for column 1 (which the echo "
                                   "leaves out, as M is 0) to the running cost";
        } else if (i_ == 0) {
            why = "at column 0 nothing is taken off (the search subtracts cell [0][0], which is 0): the running "
                  "cost stays " + number(total);
        } else {
            const std::size_t c = static_cast<std::size_t>(i_);
            // X_ still has the row of the column returned to, since back() clears only the column
            // being left.
            why = "the search takes row " + number(X_[c]) + "'s cost for column " + number(i_) +
                  " off the running cost, " + number(total_) + " - " + term(added_[c]) + " = " + number(total) +
                  " (column " + number(i_) + " keeps row " + number(X_[c]) + ", and tries the rows after it)";
        }
        // Updated only after the reason is built, which shows the old total beside the new one.
        total_ = total;
        line(std::string(Running) + number(total), why);
    }
    // The fate of row j arrives with the row itself but is only stored here; it is put into words
    // at the next candidate, once the search has moved on from j.
    void candidate(int i, int j, Fate fate) override {
        std::string why;
        if (!scanning_) {
            // 0 when the column is entered from the left, as it was never filled or back() cleared
            // it. After a step back to a column that held row 2, the scan resumes at row 3.
            const int last = X_[static_cast<std::size_t>(i)];  // the row the column held last
            why = last == 0 ? "the search looks for a row for column " + number(i) + ", from row 1"
                            : "column " + number(i) + " held row " + number(last) +
                                  "; the search looks for its next row, from row " + number(last + 1);
        } else {
            // Has to run before j_ and fate_ are overwritten below: it speaks of the previous row,
            // not of j.
            why = turnedDown(i) + ", so the search goes on to row " + number(j);
        }
        if (j > p_.n)
            why += p_.n == 0 ? ": there are no rows, so none is left for column " + number(i)
                             : ", one past the last: no row is left for column " + number(i);
        scanning_ = true;
        j_ = j;
        fate_ = fate;
        line(std::string(Candidate) + number(j), why);
    }
    void check(int k) override {
        std::string why;
        if (k == 1) {
            // The costs are read only for columns the echo shows. With a running cost of 4, a cost
            // of 3 and a bound of 7 the row passes, as a total equal to the bound is not over it.
            why = i_ <= p_.m ? "row " + number(j_) + " has a cost for column " + number(i_) + " within the bound (" +
                                   number(total_) + " + " + term(cost(j_, i_)) + " = " +
                                   number(total_ + cost(j_, i_)) + ", not over " + number(bound_) +
                                   "), so the search checks whether an earlier column holds it, from column 1"
                             : "row " + number(j_) + " passes the tests of cost and bound for column 1 (which the "
                                   "echo leaves out, as M is 0), so the search checks whether an earlier column "
                                   "holds it, from column 1";
            if (i_ == 1) why += " (column 1 has none before it, but the check still writes its first line)";
        } else {
            // Reaching column k means the comparison with column k - 1 found another row there, so
            // that is the one to name.
            why = "column " + number(k - 1) + " holds row " + number(X_[static_cast<std::size_t>(k - 1)]) +
                  ", not row " + number(j_) + ", so the check goes on to column " + number(k);
            if (k == i_) why += ", the current one: no earlier column holds row " + number(j_);
        }
        // Kept for turnedDown(): when the row proves taken, the last column checked is the one
        // that holds it.
        k_ = k;
        line(std::string(Check) + number(k), why);
    }
    void forward(int i, int j) override {
        // Ends the scan, so that the next candidate is explained as the first of its column and
        // not as a row after one turned down.
        scanning_ = false;
        move_ = Move::Forward;
        X_[static_cast<std::size_t>(i)] = j;
        line(std::string(Which) + number(j), "row " + number(j) + " is free (the check reached column " +
                                                 number(i) + " itself), so it takes column " + number(i));
    }
    void back(int i) override {
        scanning_ = false;
        move_ = Move::Back;
        // Forgets the row, so that when the search enters this column again its scan is explained
        // as starting from row 1.
        X_[static_cast<std::size_t>(i)] = 0;
        line(std::string(Back), "no row is left for column " + number(i) + ", so the search steps back");
    }
    void complete(std::int64_t total, bool improves, const ColumnRows& rows) override {
        // The bound equals the ceiling until some assignment improves on it, so this tells whether
        // there is a best yet. It is read before the bound changes below.
        const bool first = bound_ == Ceiling;
        std::string why = (p_.m > 0 ? "columns 1 to " + number(p_.m) + " all have a row"
                                    : std::string("column 1 has a row (the search looks for one even though M is 0)")) +
                          ": a complete assignment of total " + number(total);
        if (improves)
            why += first ? ", below the ceiling (" + number(Ceiling) + "), so it becomes the best" :
                           ", below the best so far, " + number(bound_) + ", so it becomes the best";
        else
            why += first ? ", not below the ceiling (" + number(Ceiling) + "), so it is not a result"
                         : ", not below the best so far, " + number(bound_) + ", so the best stays";
        // Comes after the reason, which quotes the bound that was beaten, and before later
        // candidates, which are explained by the new one.
        if (improves) {
            bound_ = total;
            best_ = rows;
            // One more than the count so far, because line() below has yet to count this line.
            bestLine_ = lines + 1;
        }
        move_ = Move::Complete;
        line(std::string(Complete) + number(total), why);
    }
    void end(long line) override {
        // The student's trace must end here too.
        std::string text;
        bool ended = false;
        // Asks for one line more than the search wrote; false from next() is the good case, both
        // traces ending together. Once a difference is known the rest of the student's trace is
        // not read.
        if (comparison.same && student_.next(text, ended))
            differ("line " + number(line + 1) + ": your program writes " + quote(text) +
                   "; here the search's trace has ended (the search is back at column 0)" +
                   (looksLikeResult(text) ? ": that looks like the result, which belongs on standard output" : ""));
        // Reached when the traces agree, or after a difference if the result is wanted; otherwise
        // differ() has already thrown and the result stays unset.
        comparison.resultKnown = true;
        comparison.result = result();
        comparison.resultWhy = resultWhy();
    }
    // A difference already found stands; only the result is then unknown.
    void cut(long line, bool /*inEcho*/) override {
        // Without a difference so far, agreement with part of a trace proves nothing about the
        // rest, hence the refusal below.
        if (!comparison.same) return;
        throw Refusal{"the search's trace stops after line " + number(line) +
                      ", before the search ends: compare with a whole trace"};
    }

private:
    // A reference to the caller's reader, which has to outlive this sink.
    StudentLines& student_;
    bool wantResult_;
    Problem p_;
    // The row each column holds, 0 for none; a column stepped back to keeps its row until it takes
    // another or is left.
    ColumnRows X_{};
    std::array<std::int64_t, problem::Columns + 2> added_{};  // what each column added to the running cost
    int i_ = 0;
    std::int64_t total_ = 0;
    std::int64_t bound_ = Ceiling;
    Move move_ = Move::Start;
    bool scanning_ = false;  // within a column's scan for a row
    int j_ = 0;              // the row last considered
    Fate fate_ = Fate::NoneLeft;
    int k_ = 0;  // the column last compared with
    ColumnRows best_{};
    long bestLine_ = 0;  // of the ITT line of the best, 0 for none

    // Valid only for rows and columns the echo shows; callers keep away from it where M is 0.
    std::int64_t cost(int row, int column) const {
        return p_.cost[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

    // Why row j_ was turned down for column i.
    std::string turnedDown(int i) const {
        // The row last considered, with total_ still the running cost of the columns before i, as
        // a row turned down adds nothing.
        const std::string row = "row " + number(j_);
        switch (fate_) {
        case Fate::NoCost: return row + " has no cost for column " + number(i) + " (0 in the table)";
        case Fate::OverBound:
            // With a running cost of 4, a cost of 3 and a bound of 6 this reads "4 + 3 = 7, over
            // the bound 6 (the best total so far)".
            return row + "'s cost for column " + number(i) + " would take the running cost to " + number(total_) +
                   " + " + term(cost(j_, i)) + " = " + number(total_ + cost(j_, i)) + ", over the bound " +
                   (bound_ == Ceiling ? number(bound_) + " (the ceiling: no assignment has been found yet)"
                                      : number(bound_) + " (the best total so far)");
        case Fate::Taken:
            return row + " is taken: column " + number(k_) + " holds it";
        case Fate::NoCostOrOverBound:
            return row + " has no cost for column 1 or is over the bound (as M is 0, the echo leaves the column "
                         "out, and the trace does not say which)";
        default: return row + " is turned down";
        }
    }

    // A result starts with a bare integer, such as -1, so a surplus line that parses as one earns
    // the hint; the value itself is dropped.
    static bool looksLikeResult(const std::string& text) {
        std::int64_t v = 0;
        return parseInt(text, v);
    }

    // A best total of 6 with rows 3 and 1 gives "6\n3 1 \n", the space after the last row
    // included; with M 0 the second line is empty.
    std::string result() const {
        if (bestLine_ == 0) return "-1\n";
        std::string rows;
        for (int c = 1; c <= p_.m; ++c) rows += number(best_[static_cast<std::size_t>(c)]) + " ";
        return number(bound_) + "\n" + rows + "\n";
    }
    std::string resultWhy() const {
        if (bestLine_ == 0) return "no complete assignment of the search came below the ceiling, " + number(Ceiling);
        return "the first complete assignment of the lowest total, " + number(bound_) + ", is at line " +
               number(bestLine_) + " (" + quote(std::string(Complete) + number(bound_)) + ")" +
               (p_.m > 0 ? ", and the rows of columns 1 to " + number(p_.m) + " follow, each with a space after it"
                         : ", and the line of rows is empty, as M is 0");
    }

    void differ(const std::string& what) {
        comparison.same = false;
        comparison.difference = what;
        // Leaves the replay by way of compareTraces(), which catches it. When the result is wanted
        // the replay goes on instead, with the comparison switched off by same being false.
        if (!wantResult_) throw Stop{};
    }

    // The search writes text here, for the reason why: the student's next
    // line must be the same.
    void line(const std::string& text, const std::string& why) {
        // Counted before the early return, so that line numbers, and with them bestLine_, stay
        // right after a difference.
        ++lines;
        // Only the first difference is reported: one missing line would put the later ones out of
        // step.
        if (!comparison.same) return;
        std::string theirs;
        bool ended = false;
        const std::string at = "line " + number(lines) + ": ";
        const std::string here = "; here " + why + ", and writes " + quote(text);
        if (!student_.next(theirs, ended)) {
            differ(at + "your trace ends" + here);
        } else if (theirs == text && !ended) {
            // The text agrees but the input ended where the LF should be. This is tested ahead of
            // the plain comparison, which would find nothing wrong.
            differ(at + "your program writes " + quote(text) +
                   " but does not end the line; the search ends every line, the last too, with LF");
        } else if (theirs == text + "\r") {
            differ(at + "your program ends the line " + quote(text) +
                   " with CR LF; the search ends every line with LF alone");
        } else if (theirs != text) {
            differ(at + "your program writes " + quote(theirs) + here);
        } else {
            // Counts only lines equal in text and line end, so it stops at the first difference.
            ++comparison.matched;
        }
    }
};

// The lines of a result, each quoted, for a sentence.
std::string quotedLines(const std::string& text) {
    if (text.empty()) return "nothing";
    std::string said;
    std::size_t at = 0;
    while (at < text.size()) {
        // "6\n3 1" becomes "`6` then `3 1` without a line end". A closing LF adds no empty line of
        // its own, so "-1\n" is just "`-1`".
        std::size_t end = text.find('\n', at);
        const bool ended = end != std::string::npos;
        if (!ended) end = text.size();
        if (!said.empty()) said += " then ";
        said += quote(text.substr(at, end - at));
        if (!ended) said += " without a line end";
        // For a last line without LF this lands past the size, which ends the loop.
        at = end + 1;
    }
    return said;
}

std::string withoutSpaces(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
    return kept;
}

}  // namespace

// Makes differences visible that print as nothing: a tab, a CR or a byte outside printable ASCII
// is written as an escape. The marks around it show trailing spaces and an empty line.
std::string quote(const std::string& line) {
    std::string s = "`";
    // Unsigned, as a negative char would widen to a negative int: 0xe9 would come out of the %02x
    // below as ffffffe9, cut to fit the buffer.
    for (unsigned char c : line) {
        if (c == '\t') {
            s += "\\t";
        } else if (c >= 0x20 && c < 0x7f && c != '\\') {
            // A backslash does not get here but is written as \x5c, so a backslash and a t in the
            // line cannot be mistaken for a tab.
            s += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
        // Tested after a whole character or escape is added, so no escape is cut in half.
        if (s.size() > 80) {
            s += "...";
            break;
        }
    }
    return s + "`";
}

// Returns normally on a match, and on a difference whether the replay was stopped early or ran on
// for the result. A student's file that cannot be read leaves as StudentUnreadable, which is not
// caught here.
Comparison compareTraces(Reader& reference, std::FILE* student, bool wantResult) {
    StudentLines lines{student};
    CompareSink sink(lines, wantResult);
    try {
        replay(reference, sink);
    } catch (const Stop&) {
    } catch (const Refusal&) {
        // A refusal matters only while no difference has been found; then there is no answer to
        // give and the caller has to hear of it.
        if (sink.comparison.same) throw;  // else the difference stands, and the result is unknown
    }
    return sink.comparison;
}

// Byte for byte, with "" for equal. Needs a comparison whose resultKnown was set, as the sink's
// end() is what fills in result and resultWhy.
std::string resultDifference(const Comparison& c, const std::string& studentResult) {
    if (studentResult == c.result) return "";
    std::string said = "your program writes " + quotedLines(studentResult) + " on standard output; the search writes " +
                       quotedLines(c.result) + ": " + c.resultWhy;
    // Says when the numbers are right and only the layout is not: "6\n3 1\n" against "6\n3 1 \n"
    // differs by the one space after the last row.
    if (withoutSpaces(studentResult) == withoutSpaces(c.result))
        said += " (only the spaces or the line ends differ: each row is followed by one space, each line by LF)";
    return said;
}
