// The class's pages (see page.hpp).
#include "page.hpp"

#include "secret.hpp"
#include "lib/embedded.hpp"

#include <cerrno>
#include <cstring>
#include <cstdio>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The class's own files, embedded at build time.
HOZZA_EMBEDDED(classQueueJs)
HOZZA_EMBEDDED(classStudentJs)
HOZZA_EMBEDDED(classStudentCss)
HOZZA_EMBEDDED(classTeacherHtml)
HOZZA_EMBEDDED(classTeacherCss)
HOZZA_EMBEDDED(classBoardJs)
HOZZA_EMBEDDED(classTeacherJs)
HOZZA_EMBEDDED(classDomJs)

namespace {

[[noreturn]] void failed(const std::string& what) { throw PageFailure{what + ": " + std::strerror(errno)}; }

// The program named, beside this one as a build and an install put them;
// else the name alone, for PATH.
std::string besideMe(const std::string& name) {
    char self[PATH_MAX];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size > 0) {
        std::string path(self, static_cast<std::size_t>(size));
        path = path.substr(0, path.rfind('/') + 1) + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return name;
}

// Reads all of fd, then closes it.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// A program started: its process, with its standard input, output and
// error given as descriptors (-1: /dev/null).
pid_t start(const std::vector<std::string>& args, int in, int out, int err) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) failed("cannot open /dev/null");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in >= 0 ? in : null, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out >= 0 ? out : null, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err >= 0 ? err : null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(null);
    if (error != 0) {
        errno = error;
        failed("cannot run " + args[0]);
    }
    return pid;
}

// Waits for pid: its exit status, or 128 + the signal that ended it.
int wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) failed("cannot wait for a program");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program's message, as this program says it: its first line, its name
// for this one's.
std::string messageOf(const std::string& err, const std::string& program) {
    std::string line = err.substr(0, err.find('\n'));
    const std::string prefix = program + ": ";
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    return line.empty() ? program + " failed and said nothing" : line;
}

void fillIn(std::string& page, const std::string& mark, const std::string& with) {
    const std::size_t at = page.find(mark);
    if (at == std::string::npos) throw PageFailure{"the page has no place for " + mark};
    page.replace(at, mark.size(), with);
}

// Where a page's policy is, in its meta element: the text of its content.
const std::string metaStart = "<meta http-equiv=\"Content-Security-Policy\" content=\"";

void setMetaPolicy(std::string& html) {
    const std::size_t at = html.find(metaStart);
    const std::size_t end = at == std::string::npos ? at : html.find('"', at + metaStart.size());
    if (end == std::string::npos) throw PageFailure{"the page has no Content-Security-Policy to set"};
    html.replace(at + metaStart.size(), end - at - metaStart.size(), policyOf(html, true));
}

}  // namespace

std::string companionPage(const std::string& problemPath, const std::string& tourPath) {
    const std::string program = besideMe("hozzarendeles"), companion = besideMe("hozzarendeles-fa");
    // The problem first on its own, for the program's message where it
    // cannot read it.
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) failed("cannot make a pipe");
    pid_t checking = start({program, "--no-trace", problemPath}, -1, -1, errPipe[1]);
    close(errPipe[1]);
    const std::string said = readAll(errPipe[0]);
    if (wait(checking) != 0) throw PageFailure{messageOf(said, "hozzarendeles")};

    int trace[2], page[2], err[2];
    if (pipe2(trace, O_CLOEXEC) != 0 || pipe2(page, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        failed("cannot make a pipe");
    const pid_t searching = start({program, problemPath}, -1, -1, trace[1]);
    close(trace[1]);
    std::vector<std::string> args = {companion, "--html"};
    if (!tourPath.empty()) args.insert(args.end(), {"--tour", tourPath});
    const pid_t drawing = start(args, trace[0], page[1], err[1]);
    close(trace[0]);
    close(page[1]);
    close(err[1]);
    // The companion writes its page once it has read the whole trace, and
    // its message only then: the page first, then the message.
    std::string html = readAll(page[0]);
    const std::string message = readAll(err[0]);
    const int drawn = wait(drawing);
    wait(searching);  // its status says only whether the companion read its whole trace
    if (drawn != 0) throw PageFailure{messageOf(message, "hozzarendeles-fa")};
    return html;
}

long long pageLines(const std::string& page) {
    const std::size_t data = page.find("id=\"trace-data\">");
    const std::size_t at = data == std::string::npos ? data : page.find(",\"held\":", data);
    if (at == std::string::npos) throw PageFailure{"the companion's page holds no trace"};
    return std::atoll(page.c_str() + at + 8);
}

ServedPage studentPage(std::string page, const std::vector<Stop>& stops, const std::string& classData) {
    // The tour as the page holds it, then without the right answers of the
    // teacher's own questions: the server keeps them.
    if (!stops.empty()) {
        const std::string withRights = "\"tour\":" + tourJson(stops);
        const std::size_t at = page.find(withRights);
        if (at == std::string::npos) throw PageFailure{"the companion's page does not hold the tour as given"};
        page.replace(at, withRights.size(), "\"tour\":" + tourJson(stops, false));
    }
    fillIn(page, "</head>", "<style>\n" + embedded(classStudentCss, classStudentCssSize) + "</style>\n</head>");
    // The class's script before the page's own, which finds it there.
    const std::size_t script = page.rfind("\n<script>\n");
    if (script == std::string::npos) throw PageFailure{"the companion's page has no script"};
    page.insert(script + 1, "<script type=\"application/json\" id=\"class-data\">" + classData + "</script>\n<script>\n" +
                                embedded(classQueueJs, classQueueJsSize) + embedded(classStudentJs, classStudentJsSize) +
                                "</script>\n");
    setMetaPolicy(page);
    return {page, policyOf(page, false)};
}

ServedPage teacherPage(const std::string& classData) {
    std::string page = embedded(classTeacherHtml, classTeacherHtmlSize);
    fillIn(page, "/*TEACHER CSS*/", embedded(classTeacherCss, classTeacherCssSize));
    fillIn(page, "/*CLASS DATA*/", classData);
    fillIn(page, "/*TEACHER JS*/", embedded(classDomJs, classDomJsSize) + embedded(classBoardJs, classBoardJsSize) +
                                       embedded(classTeacherJs, classTeacherJsSize));
    setMetaPolicy(page);
    return {page, policyOf(page, false)};
}

std::string policyOf(const std::string& html, bool forMeta) {
    // Each element as the browser's parser reads it: a script's text ends
    // at its first </script>, a style's at </style>; only a script element
    // with no type runs.
    std::string scripts, styles;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        for (const char* tag : {"script", "style"}) {
            const std::string open = std::string("<") + tag;
            if (html.compare(at, open.size(), open) != 0) continue;
            const std::size_t tagEnd = html.find('>', at);
            const std::size_t close = html.find(std::string("</") + tag + ">", tagEnd);
            if (tagEnd == std::string::npos || close == std::string::npos) break;
            const std::string hash = " 'sha256-" + sha256Base64(html.substr(tagEnd + 1, close - tagEnd - 1)) + "'";
            if (tagEnd == at + open.size()) (tag[1] == 'c' ? scripts : styles) += hash;
            at = close;
            break;
        }
    }
    return "default-src 'none'; script-src" + scripts + " 'wasm-unsafe-eval'; style-src" + styles +
           "; worker-src blob:; connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'" +
           (forMeta ? "" : "; frame-ancestors 'none'");
}
