// Times the result-only run of a program with no shell in between: each run
// is spawned directly, standard input from a file, standard output and
// standard error on /dev/null, and timed from spawn to exit.  The problem's
// runs alternate with a trivial problem's, so that both see the same machine.
//
//   bench-timer PROGRAM PROBLEM TRIVIAL RUNS
//
// Writes on one line the median of the problem's runs and of the trivial
// problem's, in milliseconds, then the ratio of the two medians and the
// first and third quartiles of the ratios of each pair of runs taken side by
// side: how far one run's ratio strays from another's on this machine now.
// Exit status 1 when a run fails, 2 for bad arguments.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs program once on input; returns its time in milliseconds, or a
// negative number when it could not be run or did not exit with status 0.
double timeOnce(const char* program, const char* input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The q-quantile of values (0.5 the median), interpolated between the two
// nearest of them.
double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::atoi(argv[4]) < 1) {
        std::fputs("usage: bench-timer PROGRAM PROBLEM TRIVIAL RUNS\n"
                   "Times PROGRAM on PROBLEM and on TRIVIAL, RUNS times each, alternating; writes\n"
                   "both medians in ms, their ratio, and the quartiles of the pairs' ratios.\n",
                   stderr);
        return 2;
    }
    const int runs = std::atoi(argv[4]);
    std::vector<double> problem, trivial, ratios;
    // Two runs of each first, not counted, to warm the caches.
    for (int n = -2; n < runs; ++n) {
        const double p = timeOnce(argv[1], argv[2]);
        const double t = timeOnce(argv[1], argv[3]);
        if (p < 0 || t < 0) {
            std::fprintf(stderr, "bench-timer: %s failed on %s or %s\n", argv[1], argv[2], argv[3]);
            return 1;
        }
        if (n < 0) continue;
        problem.push_back(p);
        trivial.push_back(t);
        ratios.push_back(p / t);
    }
    const double p = quantile(problem, 0.5), t = quantile(trivial, 0.5);
    std::printf("%.3f %.3f %.2f %.2f %.2f\n", p, t, p / t, quantile(ratios, 0.25), quantile(ratios, 0.75));
    return 0;
}
