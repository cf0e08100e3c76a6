// Starting a child from a plan, and waiting for it (see process.hpp).
#include "process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

// The most descriptors a child keeps besides its standard ones.
constexpr std::size_t mostKept = 4;

// Held for each fork, and while a program is written: no child holds the
// program's file open as it runs.
std::mutex forking;

// What the child needs, laid out before the fork: the strings of the plan
// as arrays, and the maps of its user namespace.
struct Prepared {
    std::vector<char*> argv, env;
    std::string uidMap, gidMap;
    std::string program;  // the box's program's path
};

// A child that cannot go on says which step failed, and errno, on the
// pipe (the message a fixed text of its own), and ends.
[[noreturn]] void failedAt(int pipe, const char* step) {
    const int error = errno;
    char message[256];
    const std::size_t length = std::min(std::strlen(step), sizeof message - sizeof error);
    std::memcpy(message, &error, sizeof error);
    std::memcpy(message + sizeof error, step, length);
    [[maybe_unused]] const ssize_t written = write(pipe, message, sizeof error + length);
    _exit(127);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && writeAll(fd, text.data(), text.size());
    if (fd >= 0) close(fd);
    return written;
}

// The child, between fork and exec: system calls only.
[[noreturn]] void becomeChild(const Plan& plan, const Prepared& prepared, int failPipe, pid_t parent) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored in the program
    // A session of its own: no terminal to reach, and a process group the
    // grader can end as a whole.
    if (setsid() < 0) failedAt(failPipe, "cannot start a session of its own");
    if (!plan.cgroupProcs.empty() && !writeFile(plan.cgroupProcs.c_str(), "0"))
        failedAt(failPipe, "cannot join the run's cgroup");
    // The descriptors in place: each first moved above every place, then
    // put in its place; the failure pipe last, closed on exec; every other
    // one closed.
    int from[mostKept + 4];
    int places = 0;
    for (int fd : plan.standard) from[places++] = fd;
    for (int fd : plan.keep) from[places++] = fd;
    from[places++] = failPipe;
    for (int place = 0; place < places; ++place)
        if ((from[place] = fcntl(from[place], F_DUPFD, places + 64)) < 0) failedAt(failPipe, "cannot place its descriptors");
    for (int place = 0; place < places; ++place)
        if (dup2(from[place], place) < 0) failedAt(failPipe, "cannot place its descriptors");
    failPipe = places - 1;
    fcntl(failPipe, F_SETFD, FD_CLOEXEC);
    if (close_range(static_cast<unsigned>(places), ~0U, 0) != 0) failedAt(failPipe, "cannot close its other descriptors");
    for (const auto& [resource, value] : plan.limits) {
        const rlimit limit{value, value};
        if (setrlimit(resource, &limit) != 0) failedAt(failPipe, "cannot set its limits");
    }
    if (plan.asNobody && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                          setresuid(65534, 65534, 65534) != 0))
        failedAt(failPipe, "cannot become nobody (user 65534)");
    // A change of user leaves the process's own files in /proc (the maps of
    // a user namespace among them) to root, until an exec: nobody's again.
    if (plan.asNobody && prctl(PR_SET_DUMPABLE, 1) != 0) failedAt(failPipe, "cannot own its files in /proc");
    // Ended with the grader, whatever ends it (set after the change of
    // user, which clears it).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) failedAt(failPipe, "cannot end with the grader");
    if (plan.noNewPrivileges && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        failedAt(failPipe, "cannot give up set-user-ID programs");
    if (!plan.box.empty()) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) failedAt(failPipe, "cannot make a user namespace for the box");
        if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", prepared.uidMap) ||
            !writeFile("/proc/self/gid_map", prepared.gidMap))
            failedAt(failPipe, "cannot map its user in the box's namespace");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            failedAt(failPipe, "cannot make its mounts its own");
        if (mount("box", plan.box.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, plan.boxOptions.c_str()) != 0)
            failedAt(failPipe, "cannot mount the box");
        const int fd = open(prepared.program.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        if (fd < 0 || !writeAll(fd, plan.program->data(), plan.program->size()) || close(fd) != 0)
            failedAt(failPipe, "cannot copy the program into the box");
    }
    if (!plan.chdir.empty() && chdir(plan.chdir.c_str()) != 0) failedAt(failPipe, "cannot go to its folder");
    execve(prepared.argv[0], prepared.argv.data(), prepared.env.data());
    failedAt(failPipe, "cannot run it");
}

std::vector<char*> arrayOf(const std::vector<std::string>& strings) {
    std::vector<char*> array;
    for (const std::string& s : strings) array.push_back(const_cast<char*>(s.c_str()));
    array.push_back(nullptr);
    return array;
}

// Kills the child's process group and the child, which leads it.
void killAll(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

}  // namespace

Ended runPlan(const Plan& plan, double seconds, int stop) {
    if (plan.keep.size() > mostKept) return Ended{-1, false, false, "more descriptors to keep than a child can"};
    Prepared prepared{arrayOf(plan.argv), arrayOf(plan.env), "", "", plan.box + "/program"};
    const uid_t uid = plan.asNobody ? 65534 : getuid();
    const gid_t gid = plan.asNobody ? 65534 : getgid();
    prepared.uidMap = std::to_string(uid) + " " + std::to_string(uid) + " 1";
    prepared.gidMap = std::to_string(gid) + " " + std::to_string(gid) + " 1";
    Ended ended;
    int failPipe[2];
    if (pipe2(failPipe, O_CLOEXEC) != 0) {
        ended.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
        return ended;
    }
    const pid_t parent = getpid();
    std::unique_lock<std::mutex> lock(forking);
    const pid_t pid = fork();
    if (pid == 0) becomeChild(plan, prepared, failPipe[1], parent);
    lock.unlock();
    close(failPipe[1]);
    if (pid < 0) {
        ended.failure = std::string("cannot start a process: ") + std::strerror(errno);
        close(failPipe[0]);
        return ended;
    }
    // The pipe ends at the exec (closed on it), or holds why there was none.
    char message[256];
    ssize_t got = 0;
    do got = read(failPipe[0], message, sizeof message);
    while (got < 0 && errno == EINTR);
    close(failPipe[0]);
    if (got >= static_cast<ssize_t>(sizeof(int))) {
        int error = 0;
        std::memcpy(&error, message, sizeof error);
        ended.failure = std::string(message + sizeof error, static_cast<std::size_t>(got) - sizeof error) + ": " +
                        std::strerror(error);
    }
    // Waits for the child's end, the time or the stop, whichever comes
    // first: on a descriptor of the child where the system gives one, else
    // looking every 10 ms.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int wstatus = 0;
    bool reaped = false;
    while (ended.failure.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waits[2] = {{stop, POLLIN, 0}, {pidfd, POLLIN, 0}};
        const long long wait = std::max<long long>(0, pidfd >= 0 ? left.count() : std::min<long long>(left.count(), 10));
        const int ready = poll(waits, pidfd >= 0 ? 2 : 1, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) continue;
        if (pidfd >= 0 ? ready > 0 && (waits[1].revents & POLLIN) : (reaped = waitpid(pid, &wstatus, WNOHANG) == pid))
            break;
        if (ready > 0 && waits[0].revents != 0) ended.stopped = true;
        else if (std::chrono::steady_clock::now() >= deadline) ended.timedOut = true;
        else continue;
        killAll(pid);
        break;
    }
    if (pidfd >= 0) close(pidfd);
    while (!reaped && waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    ended.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // What stayed in the child's process group does not outlive it.
    kill(-pid, SIGKILL);
    return ended;
}

bool writeProgram(const std::string& path, const std::string& bytes, int owner) {
    const std::lock_guard<std::mutex> lock(forking);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0) return false;
    bool written = writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, 0755) == 0 &&
                   (owner < 0 || fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(owner)) == 0);
    const int error = errno;
    written = close(fd) == 0 && written;
    errno = written ? 0 : error;
    return written;
}

std::string signalName(int signal) {
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}
