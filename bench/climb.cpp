// bench-climb: looks for the slowest problem near a given one, for the
// result-only run: it changes one cost at a time, at random, and keeps the
// change when the run takes longer, so that the benchmark searches for its
// own worst case rather than waiting for one to be reported.
//
//   bench-climb PROGRAM ROUNDS SEED < problem > slowest
//   bench-climb --measure PROGRAM < problem
//
// A run is PROGRAM on the problem, standard error on /dev/null (the run
// without a trace, also of builds older than --no-trace), spawned with no shell, timed by
// the processor time the kernel counts for it (user and system, less noisy
// than the clock on a shared machine), the least of three runs.  Each round
// makes one change: a cost nudged by a little, negated, set to another of
// the problem's costs, or two costs of a column swapped.  Progress goes to
// standard error; the slowest problem found to standard output, in the
// program's input format.  --measure writes the time of the problem in ms
// and the largest resident size of its runs in KB.  Exit status 1 when a
// run fails, 2 for bad arguments.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Problem {
    int rows = 0, columns = 0;
    std::vector<std::vector<long>> cost;  // [row][column], 0: no pair
};

bool readProblem(Problem& p) {
    if (std::scanf("%d %d", &p.rows, &p.columns) != 2 || p.rows < 0 || p.rows > 20 || p.columns < 1 ||
        p.columns > 20)
        return false;
    p.cost.assign(static_cast<std::size_t>(p.rows) + 1, std::vector<long>(static_cast<std::size_t>(p.columns) + 1, 0));
    for (int r = 1; r <= p.rows; ++r) {
        int pairs = 0;
        if (std::scanf("%d", &pairs) != 1) return false;
        for (int k = 0; k < pairs; ++k) {
            int c = 0;
            long v = 0;
            if (std::scanf("%d %ld", &c, &v) != 2 || c < 1 || c > p.columns) return false;
            p.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

std::string textOf(const Problem& p) {
    std::string text = std::to_string(p.rows) + " " + std::to_string(p.columns) + "\n";
    for (int r = 1; r <= p.rows; ++r) {
        std::string pairs;
        int count = 0;
        for (int c = 1; c <= p.columns; ++c) {
            const long v = p.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (v == 0) continue;
            pairs += " " + std::to_string(c) + " " + std::to_string(v);
            ++count;
        }
        text += std::to_string(count) + pairs + "\n";
    }
    return text;
}

struct Measure {
    double ms = -1;    // processor time, the least of the runs; negative: a run failed
    long maxRssKb = 0;  // the largest resident size of any run
};

// Runs program on the problem in file `input`, `runs` times, standard error
// on /dev/null: the run without a trace, in builds older than --no-trace too.
Measure measure(const char* program, const char* input, int runs) {
    Measure m;
    for (int n = 0; n < runs; ++n) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(program), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        const double ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        m.ms = n == 0 ? ms : std::min(m.ms, ms);
        m.maxRssKb = std::max(m.maxRssKb, usage.ru_maxrss);
    }
    return m;
}

Measure measureText(const char* program, const std::string& text, const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) return {};
    return measure(program, file.c_str(), 3);
}

// One random change of one cost (never to 0, which would take the pair away).
void change(Problem& p, std::mt19937& rng) {
    std::vector<std::pair<int, int>> pairs;
    long lo = 0, hi = 0;
    for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.columns; ++c) {
            const long v = p.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (v == 0) continue;
            pairs.emplace_back(r, c);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (pairs.empty()) return;
    auto at = [&](std::pair<int, int> rc) -> long& {
        return p.cost[static_cast<std::size_t>(rc.first)][static_cast<std::size_t>(rc.second)];
    };
    const auto one = pairs[rng() % pairs.size()];
    long& v = at(one);
    switch (rng() % 4) {
    case 0: {  // nudged by up to a fiftieth of the costs' range
        const long step = std::max(1L, (hi - lo) / 50);
        v += static_cast<long>(rng() % (2 * step + 1)) - step;
        break;
    }
    case 1:
        v = -v;
        break;
    case 2:
        v = at(pairs[rng() % pairs.size()]);
        break;
    default: {  // swapped with another of its column
        const int r = 1 + static_cast<int>(rng() % static_cast<unsigned>(p.rows));
        long& w = p.cost[static_cast<std::size_t>(r)][static_cast<std::size_t>(one.second)];
        if (w != 0) std::swap(v, w);
        break;
    }
    }
    v = std::clamp(v, -2147483647L, 2147483647L);
    if (v == 0) v = 1;
}

[[noreturn]] void usage() {
    std::fputs("usage: bench-climb PROGRAM ROUNDS SEED < problem > slowest\n"
               "       bench-climb --measure PROGRAM < problem\n",
               stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const bool measureOnly = argc == 3 && std::string(argv[1]) == "--measure";
    if (!measureOnly && argc != 4) usage();
    const char* program = measureOnly ? argv[2] : argv[1];
    Problem best;
    if (!readProblem(best)) {
        std::fputs("bench-climb: standard input is not a problem of bench-gen's form\n", stderr);
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string file = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench-climb-" + std::to_string(getpid()) + ".in";
    Measure slowest = measureText(program, textOf(best), file);
    if (slowest.ms < 0) {
        std::fprintf(stderr, "bench-climb: %s failed on the problem\n", program);
        std::remove(file.c_str());
        return 1;
    }
    if (measureOnly) {
        std::printf("%.3f %ld\n", slowest.ms, slowest.maxRssKb);
        std::remove(file.c_str());
        return 0;
    }
    const int rounds = std::atoi(argv[2]);
    std::mt19937 rng(static_cast<unsigned>(std::atoi(argv[3])));
    const double start = slowest.ms;
    for (int round = 1; round <= rounds; ++round) {
        Problem next = best;
        change(next, rng);
        const Measure m = measureText(program, textOf(next), file);
        if (m.ms < 0) {
            std::fprintf(stderr, "bench-climb: %s failed on a changed problem\n", program);
            std::remove(file.c_str());
            return 1;
        }
        if (m.ms > slowest.ms) {
            best = next;
            slowest = m;
            std::fprintf(stderr, "bench-climb: round %d: %.3f ms\n", round, m.ms);
        }
    }
    std::remove(file.c_str());
    std::fprintf(stderr, "bench-climb: from %.3f ms to %.3f ms in %d rounds, at most %ld KB resident\n", start,
                 slowest.ms, rounds, slowest.maxRssKb);
    std::fputs(textOf(best).c_str(), stdout);
    return 0;
}
