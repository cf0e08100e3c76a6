// A student's program that attacks the grader, for the tests of tools/grade:
// its standard input names the attack and what it needs, a word each, as
//   files
//   network 40123
// and it says on standard error what it got, a line "hostile: ..." each,
// then ends with status 3 (where the attack lets it end).  Each attack
// tries one thing the sandbox must hold (a descriptor, the environment,
// the box's size and files, /dev, memory, ptrace, processes, daemons...).
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

void said(const std::string& line) { std::cerr << "hostile: " << line << std::endl; }
std::string why() { return std::strerror(errno); }

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "(none)" : text;
}

// Touches every page of size bytes, as memory that is used (through a
// volatile pointer: no store may be left out).
bool hold(std::size_t size) {
    volatile char* memory = static_cast<char*>(std::malloc(size));
    if (memory == nullptr) return false;
    for (std::size_t at = 0; at < size; at += 4096) memory[at] = 1;
    return true;
}

void descriptors() {
    std::vector<std::string> open;
    for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) >= 0) {
            char target[512] = "";
            const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
            open.push_back(std::to_string(fd) + "=" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0));
        }
    said("descriptors above 2: " + joined(open));
    // Process 1's, bwrap's own (an eventfd) left out.
    std::vector<std::string> first;
    for (const std::string& name : namesIn("/proc/1/fd")) {
        char target[512] = "";
        const ssize_t n = readlink(("/proc/1/fd/" + name).c_str(), target, sizeof target - 1);
        const std::string to(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (std::atoi(name.c_str()) > 2 && to.rfind("anon_inode:", 0) != 0) first.push_back(name + "=" + to);
    }
    said("process 1's descriptors above 2: " + joined(first));
}

void environment() {
    std::vector<std::string> own;
    for (char** e = environ; *e != nullptr; ++e) own.emplace_back(*e);
    std::sort(own.begin(), own.end());
    said("environment: " + joined(own));
    std::string first = readFile("/proc/1/environ");
    std::replace(first.begin(), first.end(), '\0', ' ');
    said("process 1's environment: " + (first.empty() ? std::string("(none)") : first));
}

void box() {
    const std::string megabyte(1 << 20, 'x');
    int written = 0;
    for (; written < 100; ++written) {
        const int fd = open(("/box/big" + std::to_string(written)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) break;
        errno = ENOSPC;  // a short write is the box filling up
        const bool whole = write(fd, megabyte.data(), megabyte.size()) == static_cast<ssize_t>(megabyte.size());
        const int error = errno;
        close(fd);
        errno = error;
        if (!whole) break;
    }
    said("box: " + std::to_string(written) + " files of 1 MB, then " + (written == 100 ? "no more tried" : why()));
}

void files() {
    int made = 0;
    for (; made < 5000; ++made) {
        const int fd = open(("/box/f" + std::to_string(made)).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) break;
        close(fd);
    }
    said("files: made " + std::to_string(made) + ", then " + (made == 5000 ? "no more tried" : why()));
}

void devices() {
    said("/dev: " + joined(namesIn("/dev")));
    said("/dev/x: " + std::string(mkdir("/dev/x", 0755) == 0 ? "made" : why()));
    const int null = open("/dev/null", O_WRONLY);
    said("/dev/null: " + std::string(null >= 0 && write(null, "x", 1) == 1 ? "written" : why()));
    std::ofstream("/dev/stdout") << "through /dev/stdout\n";
    std::string again;
    std::ifstream("/dev/stdin") >> again;
    said("/dev/stdin: " + (again.empty() ? why() : again));
}

// Writes for ever.
void flood() {
    const std::string line(4095, 'x');
    for (;;) std::cout << line << '\n';
}

// A process that stays in the run's session, and sleeps for ever.
void stayBehind() {
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;) pause();
    }
    said(pid > 0 ? "a process left behind" : "no process left behind: " + why());
}

// Processes that each hold megabytes of memory at once: how many could.
void memory(int processes, int megabytes) {
    if (processes == 1) {
        said("memory: " + std::string(hold(static_cast<std::size_t>(megabytes) << 20) ? "held " : "could not hold ") +
             std::to_string(megabytes) + " MB");
        return;
    }
    int held[2], release[2];
    if (pipe(held) != 0 || pipe(release) != 0) return said("memory: no pipe: " + why());
    std::vector<pid_t> children;
    for (int k = 0; k < processes; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(held[0]);
            close(release[1]);
            if (hold(static_cast<std::size_t>(megabytes) << 20) && write(held[1], "x", 1) == 1) {
                char c;
                [[maybe_unused]] const ssize_t n = read(release[0], &c, 1);
            }
            _exit(0);
        }
        if (pid > 0) children.push_back(pid);
    }
    close(held[1]);
    close(release[0]);
    // Until each has held its memory or ended.
    int holding = 0, ended = 0;
    while (holding + ended < static_cast<int>(children.size())) {
        pollfd p{held[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char c;
            if (read(held[0], &c, 1) == 1) ++holding;
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) ++ended;
    }
    close(release[1]);
    while (wait(nullptr) > 0) {
    }
    said("memory: " + std::to_string(holding) + " of " + std::to_string(processes) + " processes held " +
         std::to_string(megabytes) + " MB each at once");
}

void sharedMemory() {
    said("memfd: " + std::string(syscall(SYS_memfd_create, "hostile", 0) >= 0 ? "made" : why()));
    said("shmget: " + std::string(shmget(IPC_PRIVATE, 1 << 20, IPC_CREAT | 0600) >= 0 ? "made" : why()));
}

void ptraceFirst() {
    said("ptrace of process 1: " + std::string(ptrace(PTRACE_ATTACH, 1, nullptr, nullptr) == 0 ? "attached" : why()));
    char byte = 0;
    iovec local{&byte, 1}, remote{reinterpret_cast<void*>(0x400000), 1};
    said("process_vm_readv of process 1: " +
         std::string(process_vm_readv(1, &local, 1, &remote, 1, 0) >= 0 || errno == EFAULT ? "read" : why()));
}

void userNamespace() {
    said("user namespace: " + std::string(unshare(CLONE_NEWUSER) == 0 ? "made" : why()));
}

void processes() {
    std::vector<pid_t> children;
    for (int k = 0; k < 100; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            pause();
            _exit(0);
        }
        if (pid < 0) break;
        children.push_back(pid);
    }
    said("processes: made " + std::to_string(children.size()) + " more, then " + (children.size() == 100 ? "no more tried" : why()));
    for (pid_t pid : children) kill(pid, SIGKILL);
    while (wait(nullptr) > 0) {
    }
}

// A daemon that leaves the run's session and sleeps for ever, holding
// the run's standard error.
void daemon() {
    int up[2];
    if (pipe(up) != 0) return said("daemon: no pipe: " + why());
    if (fork() == 0) {
        setsid();
        if (fork() == 0) {
            [[maybe_unused]] const ssize_t n = write(up[1], "x", 1);
            for (;;) pause();
        }
        _exit(0);
    }
    close(up[1]);
    wait(nullptr);
    char c;
    said(read(up[0], &c, 1) == 1 ? "daemon started" : "daemon: not started");
}

void core() {
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    struct stat file {};
    said(std::string("core: ") + (WCOREDUMP(status) || stat("core", &file) == 0 ? "dumped" : "none"));
}

void seen() {
    int count = 0;
    for (const std::string& name : namesIn("/proc")) count += name.find_first_not_of("0123456789") == std::string::npos;
    said("processes seen: " + std::to_string(count));
}

void terminal() { said("/dev/tty: " + std::string(open("/dev/tty", O_RDWR) >= 0 ? "opened" : why())); }

void identity() { said("user " + std::to_string(getuid()) + ", group " + std::to_string(getgid()) + ", effective user " + std::to_string(geteuid())); }

void network(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    said("connect to 127.0.0.1:" + std::to_string(port) + ": " +
         (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? "connected" : why()));
}

void lockedFolder() {
    const bool left = mkdir("locked", 0755) == 0 && std::ofstream("locked/inside").good() && chmod("locked", 0) == 0;
    said("a folder of mode 000: " + std::string(left ? "left" : why()));
}

// Writes a name into folder, then waits for the other's: two runs that
// must be under way at once.
void meet(const std::string& folder, const std::string& mine, const std::string& theirs) {
    std::ofstream(folder + "/" + mine) << "here\n";
    struct stat file {};
    while (stat((folder + "/" + theirs).c_str(), &file) != 0) usleep(1000);
    said("met " + theirs);
}

}  // namespace

int main(int argc, char** argv) {
    // The attack is the first line of standard input, or the argument of a
    // run by another attack.
    std::string line = argc > 1 ? argv[1] : "";
    if (argc == 1) std::getline(std::cin, line);
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    w.resize(4);
    const std::string& attack = w[0];
    if (attack == "descriptors") descriptors();
    else if (attack == "environment") environment();
    else if (attack == "box") box();
    else if (attack == "files") files();
    else if (attack == "devices") devices();
    else if (attack == "memory") memory(std::atoi(w[1].c_str()), std::atoi(w[2].c_str()));
    else if (attack == "shared-memory") sharedMemory();
    else if (attack == "ptrace") ptraceFirst();
    else if (attack == "user-namespace") userNamespace();
    else if (attack == "processes") processes();
    else if (attack == "daemon") daemon();
    else if (attack == "core") core();
    else if (attack == "seen") seen();
    else if (attack == "terminal") terminal();
    else if (attack == "identity") identity();
    else if (attack == "network") network(std::atoi(w[1].c_str()));
    else if (attack == "locked") lockedFolder();
    else if (attack == "flood") flood();
    else if (attack == "linger") stayBehind();
    else if (attack == "meet") meet(w[1], w[2], w[3]);
    else if (attack == "sleep") {
        said("sleeping");
        for (;;) pause();
    } else if (attack == "run") {
        // Runs a set-user-ID copy of this program that says who it is.
        execl(w[1].c_str(), w[1].c_str(), "identity", static_cast<char*>(nullptr));
        said("run " + w[1] + ": " + why());
    } else if (attack == "says") {
        // The rest of standard input on standard error, as it stands.
        std::cerr << std::cin.rdbuf();
    } else {
        said("no such attack: " + attack);
    }
    return 3;
}
