// A fuzzing harness that holds the run without a trace to the traced run:
// the program's own main, built into this one (as hozzarendelesMain), runs
// the problem on standard input twice, first with its trace written (to
// /dev/zero, which takes every byte and is not /dev/null: the full search)
// and then with --no-trace, and aborts when their standard outputs differ.
// tests/fuzz/campaign gives it a share of its instances.
//
//   same-result < problem

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int hozzarendelesMain(int argc, char** argv);

namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A file holding text, at its start.
int fileOf(const std::string& text) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
        std::abort();
    const int fd = dup(fileno(file));
    std::fclose(file);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// The program's standard output on the problem, with its standard error on
// the file named err and these arguments.
std::string outputOf(const std::string& problem, const char* err, const char* argument) {
    const int in = fileOf(problem), out = fileOf(""), trace = open(err, O_WRONLY);
    if (trace < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(trace, STDERR_FILENO) < 0)
        std::abort();
    char name[] = "hozzarendeles";
    char* argv[] = {name, const_cast<char*>(argument), nullptr};
    const int status = hozzarendelesMain(argument != nullptr ? 2 : 1, argv);
    lseek(out, 0, SEEK_SET);
    const std::string text = std::to_string(status) + "\n" + readAll(out);
    close(in);
    close(out);
    close(trace);
    return text;
}

}  // namespace

int main() {
    const int keptErr = dup(STDERR_FILENO);
    const std::string problem = readAll(STDIN_FILENO);
    const std::string traced = outputOf(problem, "/dev/zero", nullptr);
    const std::string untraced = outputOf(problem, "/dev/null", "--no-trace");
    if (traced != untraced) {
        dprintf(keptErr, "same-result: traced\n%s\nbut without a trace\n%s\n", traced.c_str(), untraced.c_str());
        std::abort();
    }
    return 0;
}
