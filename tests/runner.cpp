#include "runner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// A fresh temporary file, removed when this goes out of scope, whatever way.
struct TempFile {
    std::string path;
    TempFile() {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/hozzarendeles-test-XXXXXX";
        int fd = mkstemp(path.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

// waitpid, again when a signal interrupts it; a failure is an error of the
// test, never an outcome of the program.
pid_t waitFor(pid_t pid, int& wstatus, int options) {
    for (;;) {
        const pid_t got = waitpid(pid, &wstatus, options);
        if (got >= 0) return got;
        if (errno != EINTR) throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
}

// Puts the chosen stream on fd in the child.
void place(posix_spawn_file_actions_t& actions, int fd, Stream stream, const std::string& path) {
    const char* file = path.c_str();
    int flags = fd == 0 ? O_RDONLY : O_WRONLY;
    switch (stream) {
        case Stream::Captured: flags |= fd == 0 ? 0 : O_TRUNC; break;
        case Stream::DevNull: file = "/dev/null"; break;
        case Stream::DevFull: file = "/dev/full"; break;
        case Stream::Directory: file = "/"; flags = O_RDONLY | O_DIRECTORY; break;
        case Stream::Closed: posix_spawn_file_actions_addclose(&actions, fd); return;
    }
    posix_spawn_file_actions_addopen(&actions, fd, file, flags, 0);
}

}  // namespace

int statusOf(int wstatus) {
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int waitForExit(pid_t pid) {
    int wstatus = 0;
    waitFor(pid, wstatus, 0);
    return statusOf(wstatus);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Outcome runProgram(const std::string& input, Streams streams, double seconds) {
    return runTool(HOZZA_PROGRAM, {}, input, streams, seconds);
}

// Adds options to a sanitizer's environment variable, after any it holds
// already (the later of two settings wins), once.
static void addOptions(const char* variable, const std::string& options) {
    const char* set = std::getenv(variable);
    const std::string now = set ? set : "";
    if (now.size() >= options.size() && now.compare(now.size() - options.size(), options.size(), options) == 0)
        return;
    setenv(variable, (now.empty() ? options : now + ":" + options).c_str(), 1);
}

Outcome runTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, Streams streams, double seconds) {
    addOptions("ASAN_OPTIONS", "exitcode=86");
    addOptions("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1");
    const TempFile in, out, err;
    const std::string &inPath = in.path, &outPath = out.path, &errPath = err.path;
    {
        std::ofstream file(inPath, std::ios::binary);
        file << input;
        if (!file) throw std::runtime_error("cannot write " + inPath);
    }
    // posix_spawn rather than fork: a sanitizer build of the tests maps a
    // great deal of memory, which fork would have to copy for every run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    place(actions, 0, streams.in, inPath);
    place(actions, 1, streams.out, outPath);
    place(actions, 2, streams.err, errPath);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A file size limit is set for the moment of the spawn: the child inherits
    // it, and the ignored SIGXFSZ, so that its writes fail with EFBIG.
    struct rlimit oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    void (*oldHandler)(int) = nullptr;
    if (streams.fileSizeLimit >= 0) {
        struct rlimit limit = oldLimit;
        limit.rlim_cur = static_cast<rlim_t>(streams.fileSizeLimit);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (streams.fileSizeLimit >= 0) {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
    }
    if (failed != 0) throw std::runtime_error("cannot start " + program);
    Outcome run;
    int wstatus = 0;
    if (seconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitFor(pid, wstatus, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                run.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (seconds <= 0 || run.timedOut) waitFor(pid, wstatus, 0);
    run.status = statusOf(wstatus);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}
