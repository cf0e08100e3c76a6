// Many problems in one stream, or in several files (batch.hpp).
#include "batch.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "input.hpp"
#include "lib/problem.hpp"
#include "lines.hpp"
#include "result.hpp"
#include "trace.hpp"

namespace {

// Where a batch reads, as its output names it: messages name a file (not
// standard input alone), records name it where several are read.
struct Source {
    const char* file = nullptr;  // as given; nullptr: standard input, no file named
    bool several = false;
};

enum class Ended { Whole, Failed, Unwritten };

struct Batch {
    const Options& options;
    Source source;
    std::string record;  // each JSON record, built in place, its room kept
    std::string message;
};

bool named(const Source& source) { return source.file != nullptr && (source.several || std::strcmp(source.file, "-") != 0); }

// "hozzarendeles: FILE: " and the rest of a message, for standard error.
void startMessage(Batch& b) {
    b.message.clear();
    if (!named(b.source)) return;
    b.message += std::strcmp(b.source.file, "-") == 0 ? "standard input" : b.source.file;
    b.message += ": ";
}

// {"file": ..., "problem": N, and the rest of a record.
void startRecord(Batch& b, std::int64_t problem) {
    b.record.clear();
    b.record += "{";
    if (b.source.several) {
        b.record += "\"file\": ";
        addJsonString(b.record, b.source.file);
        b.record += ", ";
    }
    b.record += "\"problem\": ";
    b.record += std::to_string(problem);
    b.record += ", ";
}

bool writeSolved(Batch& b, const SearchState& s, std::int64_t problem) {
    if (!b.options.json) return writeResult(s, problem::Ceiling, false) && writeEndOfResult();
    startRecord(b, problem);
    addResultFields(b.record, s);
    b.record += "}";
    return writeRecord(b.record);
}

bool writeRefused(Batch& b, const Input& in, std::int64_t problem) {
    const std::string_view refusal(in.refusal.text.data(), in.refusal.size);
    startMessage(b);
    b.message += "problem ";
    b.message += std::to_string(problem);
    b.message += ": ";
    b.message += refusal;
    complain(b.message);
    if (!b.options.json) return writeEndOfResult();
    startRecord(b, problem);
    b.record += "\"status\": \"refused\", \"line\": ";
    b.record += std::to_string(in.refusalLine);
    b.record += ", \"message\": ";
    addJsonString(b.record, refusal);
    b.record += "}";
    return writeRecord(b.record);
}

// The last word on a file not read to its end: from which problem on, and
// from which line (0: none, where the file could not be opened), and why.
bool writeStopped(Batch& b, std::int64_t problem, long line, std::string_view why) {
    startMessage(b);
    const std::size_t from = b.message.size();
    b.message += why;
    complain(b.message);
    if (!b.options.json) return true;
    startRecord(b, problem);
    b.record += "\"status\": \"stopped\", ";
    if (line > 0) {
        b.record += "\"line\": ";
        b.record += std::to_string(line);
        b.record += ", ";
    }
    b.record += "\"message\": ";
    addJsonString(b.record, std::string_view(b.message).substr(from));
    b.record += "}";
    return writeRecord(b.record);
}

// The input after `read` problems not read, from the reading position on.
bool stopReading(Batch& b, const Input& in, std::int64_t read) {
    std::string why = read > 0 ? "the input after problem " + std::to_string(read) + " is not read"
                               : std::string("the input is not read");
    why += " (from line " + std::to_string(in.line) + " on): ";
    if (in.readError != 0) {
        why += "an error reading ";
        why += in.source;
        why += " (";
        why += std::strerror(in.readError);
        why += ")";
    } else {
        why += "where the next problem begins is not known";
    }
    return writeStopped(b, read + 1, in.line, why);
}

// The problems of one file, or of standard input, in turn.
Ended readSource(Batch& b) {
    const bool standardInput = b.source.file == nullptr || std::strcmp(b.source.file, "-") == 0;
    Input in;
    if (standardInput) {
        sayWhenReadFromTheTerminal(true);
    } else {
        in.fd = openToRead(b.source.file);
        if (in.fd < 0) {
            const std::string why = std::string("cannot read the problems: ") + std::strerror(errno);
            return writeStopped(b, 1, 0, why) ? Ended::Failed : Ended::Unwritten;
        }
        in.source = "the file";
    }
    in.keepInStep = true;
    startInput(in);
    Ended ended = Ended::Whole;
    for (std::int64_t problem = 1;; ++problem) {
        if (atEndOfProblems(in)) {
            if (in.readError != 0) ended = stopReading(b, in, problem - 1) ? Ended::Failed : Ended::Unwritten;
            break;
        }
        in.problemLine = in.line;
        SearchState s;
        s.minKoltseg = problem::Ceiling;
        if (readProblem(in, s.tabla, s.N, s.M)) {
            solve(s, b.options.cheapest);
            if (!writeSolved(b, s, problem)) return Ended::Unwritten;
            continue;
        }
        ended = Ended::Failed;
        if (!writeRefused(b, in, problem)) return Ended::Unwritten;
        if (in.lost) {
            // After text, whatever follows is not read: said where there is
            // any, or where reading it failed.
            const bool atEnd = in.readError == 0 && atEndOfProblems(in);
            if ((!atEnd || in.readError != 0) && !stopReading(b, in, problem)) return Ended::Unwritten;
            break;
        }
    }
    if (!standardInput) close(in.fd);
    return ended;
}

}  // namespace

int runBatch(const Options& options, const std::vector<const char*>& files) {
    traceOff();
    Batch b{options, {}, {}, {}};
    bool failed = false;
    const std::size_t sources = files.empty() ? 1 : files.size();
    for (std::size_t f = 0; f < sources; ++f) {
        b.source = Source{files.empty() ? nullptr : files[f], files.size() > 1};
        const Ended ended = readSource(b);
        if (ended == Ended::Unwritten) return 1;
        failed = failed || ended == Ended::Failed;
    }
    return failed ? 1 : 0;
}
