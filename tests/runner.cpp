// The tests' one way to start a child process and wait for it (runner.hpp).
#include "runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Starts children with posix_spawn, polls them with wait4 until they end or a deadline passes, and
// gathers their status and output. runTool is the whole path: the input goes to a temporary file,
// each standard stream gets a descriptor, and the output files are read back once the child is
// gone. Tests that talk through pipes combine spawn, readAll and waitForExit themselves. The first
// hasEnded to return true reaps the child, so its pid must not be waited for again. The SIGPIPE
// and SIGXFSZ handling and the file size limit belong to the whole process, so they are changed
// only around a spawn and then put back.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineIn(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A fresh temporary file, removed when this goes out of scope, whatever way.
struct TempFile {
    std::string path;
    TempFile() {
        const char* dir = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkstemp overwrites the X's in place, so path ends up
        // holding the real name.
        path = std::string(dir && *dir ? dir : "/tmp") + "/hozzarendeles-test-XXXXXX";
        int fd = mkstemp(path.data());
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        // Only the name is kept: the streams open the file again by path. Left open, this
        // descriptor would pass to children, as mkstemp does not set close-on-exec.
        close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
    // A copy would remove the same file a second time, perhaps while the other is still using it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

// A descriptor of the test's own, closed in every child and when this goes.
struct Fd {
    int fd = -1;
    explicit Fd(int opened) : fd(opened) {}
    ~Fd() {
        // closedFd and devNullFd are negative and stand for no open descriptor, so there is
        // nothing to close for them.
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The descriptor that gives a child the chosen stream on fd, as the spawn
// wants it: one of the test's (opened here), closedFd or devNullFd.
int opened(int fd, Stream stream, const std::string& path) {
    const int write = fd == 0 ? O_RDONLY : O_WRONLY;
    switch (stream) {
        // Output starts from an empty file, but standard input must not be truncated: runTool has
        // already written the input there.
        case Stream::Captured: return open(path.c_str(), write | O_CLOEXEC | (fd == 0 ? 0 : O_TRUNC));
        case Stream::DevNull: return devNullFd;
        case Stream::DevFull: return open("/dev/full", write | O_CLOEXEC);
        case Stream::Directory: return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        case Stream::Closed: return closedFd;
    }
    return closedFd;
}

// Adds options to a sanitizer's environment variable, after any it holds
// already (the later of two settings wins), once.
void addOptions(const char* variable, const std::string& options) {
    const char* set = std::getenv(variable);
    const std::string now = set ? set : "";
    // The environment outlives each spawn, so without this check the value would grow with every
    // child. For example, "a=1" becomes "a=1:exitcode=86" at the first spawn, and the second finds
    // that ending and leaves it.
    if (now.size() >= options.size() && now.compare(now.size() - options.size(), options.size(), options) == 0)
        return;
    setenv(variable, (now.empty() ? options : now + ":" + options).c_str(), 1);
}

}  // namespace

Pipe::Pipe() {
    int fds[2];
    // Without close-on-exec a child would inherit the write end too, and a reader would not see
    // the end of the stream while that child lived.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = fds[0];
    write = fds[1];
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

void Pipe::closeRead() {
    if (read >= 0) close(read);
    // Marks the end as closed, so that a second call or the destructor cannot close an unrelated
    // descriptor that has since been given the same number.
    read = -1;
}

void Pipe::closeWrite() {
    if (write >= 0) close(write);
    write = -1;
}

pid_t spawn(const Child& child) {
    // A sanitizer finding ends the child with a status of its own.
    addOptions("ASAN_OPTIONS", "exitcode=86");
    addOptions("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1");
    // posix_spawn rather than fork: a sanitizer build of the tests maps a
    // great deal of memory, which fork would have to copy for every run.
    // Every descriptor of the test's is closed on exec; dup2 clears that
    // flag on the copy it makes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) {
        const int from = child.fds[static_cast<std::size_t>(fd)];
        if (from == closedFd) posix_spawn_file_actions_addclose(&actions, fd);
        else if (from == devNullFd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        else posix_spawn_file_actions_adddup2(&actions, from, fd);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = 0;
    if (child.group >= 0) {
        posix_spawnattr_setpgroup(&attributes, child.group);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    if (!child.ignorePipeSignal) {
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&attributes, flags);
    // An ignored signal stays ignored across exec: the child inherits it.
    void (*before)(int) = std::signal(SIGPIPE, child.ignorePipeSignal ? SIG_IGN : SIG_DFL);
    // These pointers lead into child's own strings, which must stay unchanged until the spawn
    // returns. The program's name is argv[0], and a null pointer ends the list.
    std::vector<char*> argv{const_cast<char*>(child.program.c_str())};
    for (const std::string& arg : child.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, child.program.c_str(), &actions, &attributes, argv.data(), environ);
    // Restored before the failure check, so that a throw also leaves the test's own handling as it
    // was.
    std::signal(SIGPIPE, before);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) throw std::runtime_error("cannot start " + child.program);
    return pid;
}

int statusOf(int wstatus) {
    // An exit with 3 gives 3; a death by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

bool hasEnded(pid_t pid, int& status, long* peakKilobytes) {
    int wstatus = 0;
    // Goes round again only when a signal interrupted wait4. A result of 0 means that the child is
    // still running, and status is then left untouched.
    for (;;) {
        struct rusage usage {};
        const pid_t got = wait4(pid, &wstatus, WNOHANG, &usage);
        if (got == pid) {
            status = statusOf(wstatus);
            if (peakKilobytes != nullptr) *peakKilobytes = usage.ru_maxrss;
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR) throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
    }
}

void waitUntil(const std::string& what, const std::function<bool()>& ready, double seconds) {
    const auto deadline = deadlineIn(seconds);
    // The condition is looked at before the clock, so one that already holds returns at once,
    // whatever the deadline.
    while (!ready()) {
        if (Clock::now() > deadline) throw std::runtime_error("gave up waiting for " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int waitForExit(pid_t pid, double seconds) {
    int status = -1;
    try {
        waitUntil("the child to end", [&] { return hasEnded(pid, status); }, seconds);
    } catch (const std::runtime_error&) {
        kill(pid, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie; after SIGKILL this wait is
        // short.
        waitpid(pid, nullptr, 0);
        throw;
    }
    return status;
}

std::string readAll(int fd, std::size_t most, double seconds) {
    const auto deadline = deadlineIn(seconds);
    std::string text;
    char buffer[65536];
    while (text.size() < most) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw std::runtime_error("gave up waiting for the end of a stream");
        pollfd p{fd, POLLIN, 0};
        // A poll that timed out goes back to the top, where no time is left and the deadline
        // throws.
        if (poll(&p, 1, static_cast<int>(left)) == 0) continue;
        // Never asks for more than is still wanted: with most 10 and 8 bytes held, at most 2 are
        // read, and the rest stays in the pipe.
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    // An unset PATH gives no entries and so false; empty entries are skipped.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

int pendingIn(int fd) {
    int pending = 0;
    if (ioctl(fd, FIONREAD, &pending) != 0) throw std::runtime_error("FIONREAD failed");
    return pending;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file sets failbit on text here, but str() still returns the empty string.
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HOZZA_CASES))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the list of test cases the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

Outcome runProgram(const std::string& input, Streams streams, double seconds) {
    return runTool(HOZZA_PROGRAM, {}, input, streams, seconds);
}

Outcome runTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, Streams streams, double seconds) {
    // Declared before the descriptors, so destroyed after them: the files are closed first, then
    // removed.
    const TempFile in, out, err;
    {
        std::ofstream file(in.path, std::ios::binary);
        file << input;
        if (!file) throw std::runtime_error("cannot write " + in.path);
    }
    const Fd inFd(opened(0, streams.in, in.path)), outFd(opened(1, streams.out, out.path)),
        errFd(opened(2, streams.err, err.path));
    // A file size limit is set for the moment of the spawn: the child inherits
    // it, and the ignored SIGXFSZ, so that its writes fail with EFBIG.
    struct rlimit oldLimit;
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    void (*oldHandler)(int) = nullptr;
    if (streams.fileSizeLimit >= 0) {
        struct rlimit limit = oldLimit;
        // Only the soft limit is lowered. The hard one stays, so an unprivileged process may raise
        // the soft limit again afterwards.
        limit.rlim_cur = static_cast<rlim_t>(streams.fileSizeLimit);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    Child child{program, args, {inFd.fd, outFd.fd, errFd.fd}};
    pid_t pid = 0;
    try {
        pid = spawn(child);
    } catch (...) {
        // The limit holds for the test process as well: left in place after a failed spawn, it
        // would make the test's own later writes fail.
        if (streams.fileSizeLimit >= 0) {
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            std::signal(SIGXFSZ, oldHandler);
        }
        throw;
    }
    if (streams.fileSizeLimit >= 0) {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
    }
    Outcome run;
    const auto deadline = deadlineIn(seconds > 0 ? seconds : patience);
    while (!hasEnded(pid, run.status, &run.peakKilobytes)) {
        // With seconds 2, a run past 2 seconds is killed and reported as timedOut with status 137.
        // With seconds 0, the deadline is patience, and passing it throws instead.
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            if (seconds <= 0) throw std::runtime_error("gave up waiting for the child to end");
            run.timedOut = true;
            run.status = 128 + SIGKILL;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also reached after a timeout, so what the child wrote before it was killed is kept. A stream
    // that was not Captured leaves its file empty and gives an empty string.
    run.out = readFile(out.path);
    run.err = readFile(err.path);
    return run;
}
