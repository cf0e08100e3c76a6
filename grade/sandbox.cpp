// Where a student's program runs (see sandbox.hpp).
#include "sandbox.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "files.hpp"

namespace {

// Writes text to a file that exists (a cgroup's); false with errno set.
bool writeText(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    close(fd);
    errno = error;
    return written;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The number after "name " in a cgroup's file of counts.
long long countIn(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string key;
    long long value = 0;
    while (lines >> key >> value)
        if (key == name) return value;
    return 0;
}

}  // namespace

// The grader's cgroups: a folder of its own under its own cgroup, in the
// hierarchy with the memory controller, and in it one cgroup a run.
class Cgroups {
public:
    // None where the machine does not let the grader make them: why says why.
    static std::unique_ptr<Cgroups> make(std::string& why) {
        // The grader's own cgroup: v1's with the memory controller where
        // there is one, else v2's.
        std::string v1Own, v2Own, mountPoint, root;
        {
            std::ifstream lines("/proc/self/cgroup");
            for (std::string line; std::getline(lines, line);) {
                const std::size_t first = line.find(':'), second = line.find(':', first + 1);
                if (first == std::string::npos || second == std::string::npos) continue;
                const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
                if (controllers.find(",memory,") != std::string::npos) v1Own = line.substr(second + 1);
                else if (controllers == ",,") v2Own = line.substr(second + 1);
            }
        }
        const bool v2 = v1Own.empty();
        std::string own = v2 ? v2Own : v1Own;
        // The hierarchy's mount: its type, and for v1 its controllers.
        {
            std::ifstream lines("/proc/self/mountinfo");
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string id, parent, device, mountRoot, point, field;
                fields >> id >> parent >> device >> mountRoot >> point;
                while (fields >> field && field != "-") {
                }
                std::string type, source, options;
                fields >> type >> source >> options;
                if (v2 ? type == "cgroup2" : type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos) {
                    mountPoint = point;
                    root = mountRoot;
                    break;
                }
            }
        }
        if (own.empty() || mountPoint.empty()) {
            why = "this system has no memory controller of cgroups";
            return nullptr;
        }
        if (root != "/" && own.compare(0, root.size(), root) == 0) own = own.substr(root.size());
        const std::string ownDir = mountPoint + (own == "/" ? "" : own);
        removeStale(ownDir);
        auto made = std::unique_ptr<Cgroups>(new Cgroups);
        made->v2_ = v2;
        made->folder_ = ownDir + "/hozzarendeles-grade-" + std::to_string(getpid());
        if (mkdir(made->folder_.c_str(), 0755) != 0) {
            why = "cannot make a cgroup in " + ownDir + ": " + errorText();
            return nullptr;
        }
        made->made_ = true;
        const bool memory = v2 ? writeText(made->folder_ + "/cgroup.subtree_control", "+memory")
                               : exists(made->folder_ + "/memory.limit_in_bytes");
        if (!memory) {
            why = "the memory controller is not given to " + ownDir;
            return nullptr;
        }
        return made;
    }

    ~Cgroups() {
        if (made_) rmdir(folder_.c_str());
    }

    // A new cgroup for a run, with memory held to bytes; its path.
    std::string open(int run, long long bytes) const {
        const std::string group = folder_ + "/run-" + std::to_string(run);
        if (mkdir(group.c_str(), 0755) != 0) throw std::runtime_error("cannot make the run's cgroup " + group + ": " + errorText());
        const std::string limit = std::to_string(bytes);
        // Swap, where it is counted, is held to the same: no memory past it.
        const bool held = v2_ ? writeText(group + "/memory.max", limit) &&
                                    (!exists(group + "/memory.swap.max") || writeText(group + "/memory.swap.max", "0"))
                              : writeText(group + "/memory.limit_in_bytes", limit) &&
                                    (!exists(group + "/memory.memsw.limit_in_bytes") ||
                                     writeText(group + "/memory.memsw.limit_in_bytes", limit));
        if (!held) {
            const std::string why = errorText();
            rmdir(group.c_str());
            throw std::runtime_error("cannot limit the memory of the run's cgroup " + group + ": " + why);
        }
        return group;
    }

    bool outOfMemory(const std::string& group) const {
        return countIn(readText(group + (v2_ ? "/memory.events" : "/memory.oom_control")), "oom_kill") > 0;
    }

    // Ends every process left in the group, and removes it; "" or what
    // failed.
    std::string close(const std::string& group) const {
        for (int round = 0; round < 10000; ++round) {
            if (rmdir(group.c_str()) == 0 || errno == ENOENT) return "";
            if (errno != EBUSY) break;
            if (v2_ && exists(group + "/cgroup.kill")) {
                writeText(group + "/cgroup.kill", "1");
            } else {
                std::istringstream pids(readText(group + "/cgroup.procs"));
                for (pid_t pid = 0; pids >> pid;) kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return "cannot remove the run's cgroup " + group + ": " + errorText();
    }

private:
    Cgroups() = default;

    // The folders left by graders that were killed (their process is
    // gone), with their runs' cgroups, where nothing is left in them.
    static void removeStale(const std::string& ownDir) {
        DIR* dir = opendir(ownDir.c_str());
        if (dir == nullptr) return;
        std::vector<std::string> stale;
        const std::string prefix = "hozzarendeles-grade-";
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            const long pid = std::atol(name.c_str() + prefix.size());
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(ownDir + "/" + name);
        }
        closedir(dir);
        for (const std::string& folder : stale) {
            if (DIR* runs = opendir(folder.c_str())) {
                std::vector<std::string> names;
                while (const dirent* entry = readdir(runs))
                    if (std::strncmp(entry->d_name, "run-", 4) == 0) names.push_back(folder + "/" + entry->d_name);
                closedir(runs);
                for (const std::string& run : names) rmdir(run.c_str());
            }
            rmdir(folder.c_str());
        }
    }

    bool v2_ = false;
    bool made_ = false;
    std::string folder_;
};

namespace {

// The seccomp filter of the sandbox, as bwrap reads it (--seccomp): the
// system calls refused (EPERM) for each way a program may make them on
// this machine, all others allowed.  Empty on a machine it does not know.
std::string seccompFilter() {
    struct Arch {
        std::uint32_t audit;
        std::vector<std::uint32_t> refused;
        bool x32;  // the x32 calls of x86-64, which no program here needs, refused too
    };
    std::vector<Arch> arches;
#if defined(__x86_64__)
    arches.push_back({AUDIT_ARCH_X86_64, {SYS_ptrace, SYS_process_vm_readv, SYS_process_vm_writev, SYS_memfd_create, SYS_shmget}, true});
    // 32-bit programs: ptrace, process_vm_readv, process_vm_writev,
    // memfd_create, shmget, and ipc, through which they also call shmget.
    arches.push_back({AUDIT_ARCH_I386, {26, 347, 348, 356, 395, 117}, false});
#elif defined(__aarch64__)
    arches.push_back({AUDIT_ARCH_AARCH64, {SYS_ptrace, SYS_process_vm_readv, SYS_process_vm_writev, SYS_memfd_create, SYS_shmget}, false});
#endif
    if (arches.empty()) return "";
    std::vector<sock_filter> filter;
    const std::uint32_t refuse = SECCOMP_RET_ERRNO | EPERM;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    for (const Arch& arch : arches) {
        // The block of this way of calling: the call's number, each refused
        // one sent to the refusal at its end, the others allowed.
        const std::size_t length = 1 + (arch.x32 ? 1 : 0) + arch.refused.size() + 2;
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch.audit, 0, static_cast<std::uint8_t>(length)));
        const std::size_t start = filter.size();
        const auto toRefusal = [&]() { return static_cast<std::uint8_t>(start + length - 1 - filter.size() - 1); };
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (arch.x32) filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, toRefusal(), 0));
        for (std::uint32_t call : arch.refused) filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, toRefusal(), 0));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));  // a way of calling not known here
    return std::string(reinterpret_cast<const char*>(filter.data()), filter.size() * sizeof(sock_filter));
}

// The last line of what a failed bwrap wrote, its own message.
std::string lastLineOf(const std::string& path) {
    std::string text = readText(path);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

// The prlimit that sets each process's limits inside the sandbox, which
// sees /usr only.
std::string prlimitPath() {
    for (const char* path : {"/usr/bin/prlimit", "/usr/sbin/prlimit"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

}  // namespace

Containment::Containment(const Limits& limits, bool sandboxed, const std::string& bwrap, const std::string& work)
    : limits_(limits), sandboxed_(sandboxed), bwrap_(bwrap), work_(work), root_(geteuid() == 0) {
    cgroups_ = Cgroups::make(noCgroup_);
    if (sandboxed_) {
        const std::string filter = seccompFilter();
        if (!filter.empty()) {
            seccomp_ = work_ + "/seccomp.bpf";
            std::ofstream(seccomp_, std::ios::binary) << filter;
        }
    }
}

Containment::~Containment() = default;

Plan Containment::planFor(const std::string& program, int in, int out, int err, const std::string& box) const {
    Plan plan;
    plan.standard = {in, out, err};
    plan.asNobody = root_;
    const long long mb = 1024 * 1024;
    std::vector<std::string> limits{prlimitPath(), "--cpu=" + std::to_string(limits_.cpu) + ":" + std::to_string(limits_.cpu + 1),
                                    "--fsize=" + std::to_string(limits_.output * mb),
                                    "--nproc=" + std::to_string(limits_.processes), "--core=0"};
    if (!cgroups_) limits.push_back("--as=" + std::to_string(limits_.memory * mb));
    limits.push_back("--");
    if (!sandboxed_) {
        // The limits alone, in a folder of the run's own: no set-user-ID
        // program gives it more rights, no variable of the grader's reaches it.
        plan.noNewPrivileges = true;
        plan.chdir = box;
        plan.argv = limits;
        plan.argv.push_back(box + "/program");
        plan.env = {"PATH=/usr/bin:/bin", "HOME=" + box};
        return plan;
    }
    plan.box = box;
    plan.boxOptions = "size=" + std::to_string(limits_.box) + "m,nr_inodes=" + std::to_string(limits_.files) + ",mode=0700";
    plan.program = &program;
    // bwrap itself with no environment: its process 1 shows it to the
    // program in /proc/1/environ.
    plan.argv = {onPath(bwrap_), "--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent", "--ro-bind", "/usr", "/usr"};
    // What the host has at /bin, /lib... (on Debian links into /usr) the
    // sandbox has as well.
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        struct stat status {};
        if (lstat(top, &status) != 0) continue;
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t size = readlink(top, target, sizeof target);
            if (size > 0) plan.argv.insert(plan.argv.end(), {"--symlink", std::string(target, static_cast<std::size_t>(size)), top});
        } else if (S_ISDIR(status.st_mode)) {
            plan.argv.insert(plan.argv.end(), {"--ro-bind", top, top});
        }
    }
    plan.argv.insert(plan.argv.end(), {"--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache", "--proc", "/proc", "--tmpfs", "/dev"});
    for (const char* node : {"null", "zero", "full", "random", "urandom"})
        plan.argv.insert(plan.argv.end(), {"--dev-bind", std::string("/dev/") + node, std::string("/dev/") + node});
    plan.argv.insert(plan.argv.end(), {"--symlink", "/proc/self/fd", "/dev/fd", "--symlink", "/proc/self/fd/0", "/dev/stdin",
                                       "--symlink", "/proc/self/fd/1", "/dev/stdout", "--symlink", "/proc/self/fd/2",
                                       "/dev/stderr", "--remount-ro", "/dev", "--bind", box, "/box", "--chdir", "/box",
                                       "--remount-ro", "/", "--setenv", "PATH", "/usr/bin:/bin", "--setenv", "HOME", "/box"});
    // The filter and the status, descriptors 3 and 4 (Containment::run).
    if (!seccomp_.empty()) plan.argv.insert(plan.argv.end(), {"--seccomp", "3"});
    plan.argv.insert(plan.argv.end(), {"--json-status-fd", "4", "--"});
    plan.argv.insert(plan.argv.end(), limits.begin(), limits.end());
    plan.argv.push_back("/box/program");
    return plan;
}

RunEnd Containment::run(const std::string& program, int in, int out, int err, int slot, int stop, int run) {
    RunEnd end;
    const std::string box = work_ + "/box-" + std::to_string(slot);
    std::string group;
    if (cgroups_) {
        try {
            group = cgroups_->open(run, limits_.memory * 1024 * 1024);
        } catch (const std::runtime_error& failure) {
            end.fault = failure.what();
            return end;
        }
    }
    Plan plan = planFor(program, in, out, err, box);
    if (!group.empty()) plan.cgroupProcs = group + "/cgroup.procs";
    std::string status;
    if (sandboxed_) {
        // The box's folder, where the child mounts the box: it stays empty.
        if (mkdir(box.c_str(), 0755) != 0 && errno != EEXIST) end.fault = "cannot make " + box + ": " + errorText();
        int statusPipe[2] = {-1, -1};
        const int filter = seccomp_.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC) : open(seccomp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (end.fault.empty() && (filter < 0 || pipe2(statusPipe, O_CLOEXEC) != 0))
            end.fault = "cannot open the sandbox's seccomp filter and status: " + errorText();
        if (end.fault.empty()) {
            plan.keep = {filter, statusPipe[1]};
            end.ended = runPlan(plan, limits_.time, stop);
            close(statusPipe[1]);
            char buffer[4096];
            for (ssize_t got; (got = read(statusPipe[0], buffer, sizeof buffer)) > 0;)
                status.append(buffer, static_cast<std::size_t>(got));
            close(statusPipe[0]);
        }
        if (filter >= 0) close(filter);
        if (end.fault.empty() && !end.ended.failure.empty()) {
            end.fault = "the sandbox could not be made: " + end.ended.failure;
        } else if (end.fault.empty() && !end.ended.timedOut && !end.ended.stopped &&
                   status.find("\"exit-code\"") == std::string::npos) {
            // bwrap ended without starting the program, or without its end:
            // its message is the last line on the run's standard error.
            struct stat about {};
            std::string said;
            if (fstat(err, &about) == 0) said = lastLineOf("/proc/self/fd/" + std::to_string(err));
            end.fault = "the sandbox failed: " + bwrap_ + " ended with status " + std::to_string(end.ended.status) +
                        ", not with the program" + (said.empty() ? "" : ": " + said);
        }
    } else {
        std::string failed = removeAll(box);
        if (failed.empty()) {
            const std::string path = box + "/program";
            if (mkdir(box.c_str(), 0700) != 0 || (root_ && chown(box.c_str(), 65534, 65534) != 0))
                failed = box + ": " + errorText();
            else if (!writeProgram(path, program, root_ ? 65534 : -1))
                failed = path + ": " + errorText();
        }
        if (!failed.empty()) {
            end.fault = "cannot make the run's folder: " + failed;
        } else {
            end.ended = runPlan(plan, limits_.time, stop);
            if (!end.ended.failure.empty()) end.fault = "the run could not be started: " + end.ended.failure;
        }
    }
    if (!group.empty()) {
        end.outOfMemory = cgroups_->outOfMemory(group);
        const std::string failed = cgroups_->close(group);
        if (end.fault.empty() && !failed.empty()) end.fault = failed;
    }
    if (!sandboxed_) {
        const std::string failed = removeAll(box);
        if (end.fault.empty() && !failed.empty()) end.fault = "cannot remove the run's folder: " + failed;
    }
    return end;
}

std::string Containment::probe() {
    if (sandboxed_ && onPath(bwrap_).empty()) return bwrap_ + " is not on PATH";
    const std::string program = "#!/bin/sh\nexit 0\n";
    const std::string said = work_ + "/probe";
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (null < 0 || err < 0) return "cannot open " + said + ": " + errorText();
    if (prlimitPath().empty()) return "prlimit is missing in /usr (apt-get install util-linux)";
    const RunEnd end = run(program, null, err, err, 0, -1, 0);
    close(null);
    close(err);
    std::string why = end.fault;
    if (why.empty() && end.ended.status != 0) {
        why = lastLineOf(said);
        if (why.empty()) why = "a program that does nothing ended with status " + std::to_string(end.ended.status);
    }
    return why;
}

std::string Containment::containmentText() const {
    const std::string who = root_ ? "as nobody (user 65534)" : "as you";
    if (sandboxed_)
        return "a sandbox for each run (" + bwrap_ + "), " + who +
               ": no network, no other process to see, nothing of the system but /usr read-only and a few devices, "
               "nothing to write but its box";
    const std::string whom = root_ ? "nobody" : "you";
    return "no sandbox (--unsafe-no-sandbox): each run " + who +
           " in a folder of its own on disk, with the limits alone; it can read and write what " + whom +
           " can, use the network and see the other processes, nothing limits its folder but the size of each file, "
           "its processes are counted with all of " + whom + "'s" +
           (cgroups_ ? "" : ", and a process that leaves its session outlives the run");
}

std::string Containment::memoryText() const {
    if (cgroups_) return "memory: " + std::to_string(limits_.memory) + " MB for each run, all its processes and its box together (a cgroup)";
    return "memory: " + std::to_string(limits_.memory) + " MB of address space for each process of a run, of " +
           std::to_string(limits_.processes) + " at most" + (sandboxed_ ? ", and its box besides" : "") +
           " (no cgroup: " + noCgroup_ + ")";
}
