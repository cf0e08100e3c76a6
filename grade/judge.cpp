// The verdict of one run (see judge.hpp).
#include "judge.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "files.hpp"
#include "report.hpp"

namespace {

// The -1 for a file that cannot be looked at is below any size limit, so judge does not take it
// for too much output.
long long sizeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

bool sameFiles(const std::string& a, const std::string& b) {
    if (sizeOf(a) != sizeOf(b)) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    char p[65536], q[65536];
    while (x && y) {
        // The last read comes up short and ends the loop, but its bytes are still compared: gcount
        // gives how many there are.
        x.read(p, sizeof p);
        y.read(q, sizeof q);
        if (x.gcount() != y.gcount() || std::memcmp(p, q, static_cast<std::size_t>(x.gcount())) != 0) return false;
    }
    return !x.bad() && !y.bad();
}

std::string lineOf(const std::string& text, int n) {
    std::istringstream lines(text);
    std::string line;
    for (int k = 0; k < n && std::getline(lines, line);) ++k;
    return line;
}

// How a program ended that is not how the search ends.
std::string endOf(int status, int searchStatus) {
    // A status above 128 is taken as 128 plus a signal's number: 139 is signal 11.
    if (status > 128) return "ended by " + signalName(status - 128);
    return "exit status " + std::to_string(status) + ", the search's " + std::to_string(searchStatus);
}

}  // namespace

std::string lastLine(const std::string& path, std::size_t most) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    // Only the last 4096 bytes are read, so a very long file costs no more than a short one.
    const std::streamoff from = std::max<std::streamoff>(0, size - 4096);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    file.seekg(from);
    file.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<std::size_t>(file.gcount()));
    if (!tail.empty() && tail.back() == '\n') tail.pop_back();
    std::string line = tail.substr(tail.rfind('\n') == std::string::npos ? 0 : tail.rfind('\n') + 1);
    // The line is also cut when the tail starts inside the file and has no line break in it: the
    // line then may have begun before the tail.
    const bool cut = line.size() > most || (from > 0 && line.size() == tail.size());
    if (line.size() > most) line = line.substr(line.size() - most);
    // Not from within a character: its first bytes were left out.
    std::size_t start = 0;
    while (start < 3 && start < line.size() && (static_cast<unsigned char>(line[start]) & 0xc0) == 0x80) ++start;
    return (cut ? "..." : "") + readable(line.substr(start));
}

// The order of the tests matters: first what kept the run from being judged, then the limits it
// hit, then its status, and only then its output. The verdict's last field is true just where the
// run is not graded.
Verdict judge(const RunEnd& end, const std::string& out, const std::string& err, const Reference& reference,
              const Limits& limits, const std::string& companion, const std::string& scratch, int stop) {
    const Ended& run = end.ended;
    const std::string memory = "killed when its processes held more than its " + std::to_string(limits.memory) + " MB of memory";
    if (!end.fault.empty()) return {"not graded", "the grader's fault, not the program's: " + end.fault, true};
    if (run.stopped) return {"not graded", "the grading was stopped before this run ended", true};
    if (run.timedOut) return {"timed out", "still running after " + seconds(limits.time) + " s", false};
    const long long bytes = limits.output * 1024 * 1024;
    // Tested before the signals below, since a run killed for its memory may also end with SIGKILL
    // and would otherwise be called timed out.
    if (end.outOfMemory) return {"crashed", memory + " (" + endOf(run.status, reference.status) + ")", false};
    if (run.status == 128 + 9) return {"timed out", "killed (SIGKILL) once its time was up", false};
    if (run.status == 128 + 24) return {"timed out", "used its " + std::to_string(limits.cpu) + " s of CPU time", false};
    // The sizes are looked at too, for a program that reached the limit yet ended with a status of
    // its own.
    if (run.status == 128 + 25 || sizeOf(out) >= bytes || sizeOf(err) >= bytes)
        return {"too long", "wrote " + std::to_string(limits.output) + " MB without ending", false};
    // Compared with the search's status, not with 0: on a problem the search refuses, a matching
    // refusal is the right end.
    if (run.status != reference.status) {
        const std::string said = lastLine(err);
        return {"crashed", endOf(run.status, reference.status) + (said.empty() ? "" : "; its standard error ends: " + said),
                false};
    }
    // Both the result and the trace must match byte for byte. When they do, the companion need not
    // be run.
    if (sameFiles(out, reference.out) && sameFiles(err, reference.err)) return {"same", "", false};
    if (reference.status != 0)  // the search refused the problem: its trace is its message
        return {"differs", "not the search's output, which is: " + lastLine(reference.err), false};
    // The companion's report: the first line where the traces differ and
    // what matched, then the result's line.
    Plan compare;
    compare.argv = {companion, "--compare", err, "--result", out};
    compare.env = {"PATH=/usr/bin:/bin"};
    const int in = open(reference.err.c_str(), O_RDONLY | O_CLOEXEC);
    const int said = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || said < 0) {
        // Taken before the closes, which may change errno.
        const std::string why = std::strerror(errno);
        if (in >= 0) close(in);
        if (said >= 0) close(said);
        return {"not graded", "the grader's fault, not the program's: cannot open the files of the comparison: " + why, true};
    }
    // The search's trace is the companion's standard input. Its output and errors share the
    // scratch file, so a failure's message can be read from there too.
    compare.standard = {in, said, said};
    const Ended compared = runPlan(compare, limits.time + 60, stop);
    close(in);
    close(said);
    const std::string report = readText(scratch);
    if (compared.stopped) return {"not graded", "the grading was stopped before this run ended", true};
    // Statuses 0 and 1 both count as a finished comparison; the report's first line then tells
    // which verdict it is.
    if (compared.failure.empty() && !compared.timedOut && (compared.status == 0 || compared.status == 1)) {
        if (report.rfind("the traces are the same", 0) == 0) {
            // The 9 skips the line break and "result: ", leaving the rest of that line as the
            // detail. Without such a line the detail is empty.
            const std::size_t at = report.find("\nresult: ");
            return {"wrong result", at == std::string::npos ? "" : lineOf(report.substr(at + 9), 1), false};
        }
        return {"differs", lineOf(report, 1) + " (" + lineOf(report, 2) + ")", false};
    }
    // The first cause that applies is named: it could not be run, it ran out of time, or it ended
    // with another status, given with its first line.
    const std::string why = !compared.failure.empty() ? compared.failure
                            : compared.timedOut       ? "it was still running after " + seconds(limits.time + 60) + " s"
                                                      : "status " + std::to_string(compared.status) + ": " + lineOf(report, 1);
    return {"not graded", "the grader's fault, not the program's: " + companion + " --compare failed (" + why + ")", true};
}
