// Running hozzarendeles on a problem (see solve.hpp).
#include "solve.hpp"

#include <cerrno>
#include <cstring>

#ifdef __EMSCRIPTEN__
// The companion built for a page runs no program: the page has its own.
Solving startSolving(std::FILE*) {
    throw SolveFailure{"this build cannot run the program: give the search's trace instead of the problem"};
}
std::string finishSolving(Solving&) { return ""; }
#else

#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The program beside this companion, as a build and an install put them;
// else the name alone, for PATH.
std::string programPath() {
    char self[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size > 0) {
        std::string path(self, static_cast<std::size_t>(size));
        path = path.substr(0, path.rfind('/') + 1) + "hozzarendeles";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "hozzarendeles";
}

[[noreturn]] void failed(const std::string& what) { throw SolveFailure{what + ": " + std::strerror(errno)}; }

// The problem from where problem has been read to, as a descriptor the
// program can read from its start: problem's own where it is a file, moved
// to that place, or else a temporary file with the rest of it (copy, to be
// closed).
int problemFor(std::FILE* problem, std::FILE*& copy) {
    const int fd = fileno(problem);
    struct stat status {};
    const long at = std::ftell(problem);  // counts the character put back
    if (at >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && lseek(fd, at, SEEK_SET) == at) return fd;
    copy = std::tmpfile();
    if (copy == nullptr) failed("cannot make a file for the program's input");
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, problem)) > 0;)
        if (std::fwrite(buffer, 1, got, copy) != got) failed("cannot write the problem for the program");
    if (std::ferror(problem) != 0) failed("cannot read the problem");
    if (std::fflush(copy) != 0) failed("cannot write the problem for the program");
    std::rewind(copy);
    return fileno(copy);
}

}  // namespace

Solving startSolving(std::FILE* problem) {
    Solving run;
    std::FILE* copy = nullptr;
    const int in = problemFor(problem, copy);
    run.result = std::tmpfile();
    if (run.result == nullptr) failed("cannot make a file for the program's output");
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) failed("cannot make a pipe for the program's trace");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(run.result), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string program = programPath();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int error = posix_spawnp(&run.pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (copy != nullptr) std::fclose(copy);
    if (error != 0) {
        close(pipeEnds[0]);
        errno = error;
        failed("cannot run " + program + " to solve the problem");
    }
    run.trace = fdopen(pipeEnds[0], "r");
    if (run.trace == nullptr) failed("cannot read the program's trace");
    return run;
}

std::string finishSolving(Solving& run) {
    std::fclose(run.trace);
    run.trace = nullptr;
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0)
        if (errno != EINTR) failed("cannot wait for the program");
    std::string result;
    std::rewind(run.result);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, run.result)) > 0;) result.append(buffer, got);
    std::fclose(run.result);
    run.result = nullptr;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw SolveFailure{"the program did not solve the problem (" +
                           (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status))) +
                           ")"};
    return result;
}

#endif
