// The grader's command line (see options.hpp).
#include "options.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "report.hpp"

namespace {

// Turns the command line into a checked Options before main makes its temporary folder or starts a
// run. parse walks the arguments with one index: first the options, then the programs up to "--",
// then the problems after it, and last it looks at each named file on disk. The small number
// checks serve parse, and a bad argument goes through usage, which ends the process, so parse
// returns only with arguments that passed. The text of --help and the one-line usage are kept here
// too, written by hand, so a new option has to be added to both as well as to parse.
const char* const usageLine =
    "usage: tools/grade [--out DIR] [--cpu SECONDS] [--time SECONDS] [--memory MB] [--output MB] [--processes N] "
    "[--box MB] [--files N] [--jobs N] [--program PATH] [--companion PATH] [--unsafe-no-sandbox] PROGRAMS... -- "
    "PROBLEMS...\n";

// The defaults quoted here are plain text, not read from Options or Limits: a default changed
// there must be changed here too.
const char* const help =
    "Grades students' own programs of the search: runs each program on each\n"
    "problem, in a sandbox, and holds what it writes to what hozzarendeles\n"
    "writes, its result and its trace byte for byte.\n"
    "\n"
    "  tools/grade [OPTIONS] PROGRAMS... -- PROBLEMS...\n"
    "\n"
    "A program is an executable file (a compiled program, or a script whose\n"
    "interpreter is under /usr); it reads the problem on standard input, writes\n"
    "its result on standard output and its trace on standard error.  Each cell\n"
    "of the table says, for one program and one problem:\n"
    "  same          standard output and standard error are the search's\n"
    "  differs       the trace departs from the search's: the line, and why\n"
    "                (hozzarendeles-fa --compare)\n"
    "  wrong result  the trace is the search's, the result is not\n"
    "  crashed       it ended by a signal or with another exit status than the\n"
    "                search's (the last line of its standard error is given), or\n"
    "                its processes held more memory than it may have\n"
    "  timed out     it ran past its CPU time, or past the time of the clock\n"
    "  too long      it wrote more than the output limit\n"
    "  not graded    the search itself does not end within the limits, or the\n"
    "                grader failed (it says what failed: not the program's fault)\n"
    "The table goes to standard output and, in the folder of --out, to\n"
    "grades.txt, grades.csv (a row a program: each problem's verdict, then how\n"
    "many are the same) and grades.html (each verdict a link to what the run\n"
    "wrote), with what each program wrote in runs/.  Runs go on side by side,\n"
    "--jobs at a time.\n"
    "\n"
    "A student's program is untrusted: each run is in a sandbox of its own made\n"
    "by bubblewrap (bwrap), started with no environment and no descriptor but\n"
    "standard input, output and error: no network, no other process to see, no\n"
    "capabilities, no user namespace to make, nothing of the filesystem but\n"
    "/usr (read-only), /dev with null, zero, full, random and urandom, and its\n"
    "box: a tmpfs of its own of --box MB and --files files, which holds a copy\n"
    "of the program and is its only place to write.  ptrace, memfd_create and\n"
    "System V shared memory are refused.  Each process has prlimit's limits (CPU\n"
    "time, file size, processes, no core dump); the memory of the whole run, all\n"
    "its processes and its box, is held by a cgroup where the machine lets the\n"
    "grader make one, else each process's address space is (the grader says\n"
    "which).  Run as root, it runs the programs as nobody (user 65534).  Where no\n"
    "sandbox can be made (bwrap missing, or no user namespaces) it says so and\n"
    "runs nothing, unless --unsafe-no-sandbox is given: then each program runs\n"
    "in a folder of its own with the same limits, as nobody when the grader is\n"
    "root, but can read and write what that user can and use the network, and\n"
    "its folder is on disk, held only by the size of each file.\n"
    "\n"
    "Options:\n"
    "  --out DIR            where the table and the runs go (default: grades)\n"
    "  --cpu SECONDS        the CPU time of each process of a run (default: 5)\n"
    "  --time SECONDS       the time of the clock a run may take, waiting too\n"
    "                       (default: 20)\n"
    "  --memory MB          the memory of a run (default: 512)\n"
    "  --output MB          what a run may write on each of its outputs, and in\n"
    "                       each file (default: 16)\n"
    "  --processes N        the processes a run may have (default: 16)\n"
    "  --box MB             the size of a run's box (default: 64)\n"
    "  --files N            the files and folders its box may hold, the program\n"
    "                       and the box itself among them (default: 1000)\n"
    "  --jobs N             the runs at a time (default: one a core)\n"
    "  --program PATH       the search (default: hozzarendeles beside the grader,\n"
    "                       or on PATH)\n"
    "  --companion PATH     hozzarendeles-fa, likewise\n"
    "  --unsafe-no-sandbox  run the programs even where no sandbox can be made\n"
    "  --help               this text\n"
    "BWRAP names the bubblewrap to use (default: bwrap).  The search itself runs\n"
    "on each problem under the limits of time and output, outside the sandbox:\n"
    "a problem whose search does not end within them is not graded.\n"
    "\n"
    "Exit status: 0 graded; 1 a run could not be graded (the search's, or the\n"
    "grader's fault), or the table could not be written; 2 a bad argument, or no\n"
    "sandbox; 128 + the signal's number when stopped by SIGINT, SIGTERM or\n"
    "SIGHUP (the table then says which runs were not graded).\n";

bool digits(const std::string& text) {
    // Nine digits at most, so the largest value is 999999999: it fits an int as well as a long,
    // and the conversions that follow cannot overflow. Empty text fails, as do signs, spaces and
    // exponents.
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Refuses a leading zero, which shuts out 0 itself as well as forms such as 08, so what it returns
// is from 1 to 999999999. digits comes first in the test, so value[0] is read only when there is a
// character.
long wholeNumber(const std::string& option, const std::string& value, const std::string& what) {
    if (!digits(value) || value[0] == '0') usage(option + " needs " + what + ", not \"" + value + "\"");
    return std::atol(value.c_str());
}

}  // namespace

// The message becomes readable here, once, so callers pass file names as they are.
void say(const std::string& message) { std::fprintf(stderr, "grade: %s\n", readable(message).c_str()); }

void usage(const std::string& message) {
    say(message);
    std::fputs(usageLine, stderr);
    // std::exit does not unwind main's locals; main and findTool call this only before the
    // temporary folder exists, so no folder is left behind.
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    int a = 1;
    // Moves the shared index on to the option's value, so the loop's own ++a then steps past it.
    // The next argument is taken whatever it looks like: "--out --cpu" names a folder "--cpu".
    const auto value = [&](const std::string& option) -> std::string {
        if (a + 1 >= argc) usage(option + " needs a value");
        return argv[++a];
    };
    for (; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--help") {
            // Acts as soon as it is met, so a bad option earlier on the line still ends with
            // status 2. A failed flush gives 1, since main ignores SIGPIPE and a closed pipe shows
            // as an error.
            std::fputs(help, stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        } else if (arg == "--out") {
            o.out = value(arg);
            // main appends "/runs" to this folder, so an empty one would mean /runs at the root of
            // the filesystem.
            if (o.out.empty()) usage("--out needs a folder");
        } else if (arg == "--cpu") {
            o.limits.cpu = wholeNumber(arg, value(arg), "a whole number of seconds");
        } else if (arg == "--time") {
            const std::string v = value(arg);
            const std::size_t point = v.find('.');
            const std::string whole = v.substr(0, point), part = point == std::string::npos ? "" : v.substr(point + 1);
            // Without a point the whole text must be digits; with one, the part after it must be
            // and the part before may be empty. So 20, 2.5 and .5 pass, while "5.", "." and 1.2.3
            // (its part is "2.3") are refused, as are 1e3, inf and -1, which atof alone would
            // accept.
            if (!(whole.empty() || digits(whole)) || !(point == std::string::npos ? digits(whole) : digits(part)))
                usage("--time needs a number of seconds, not \"" + v + "\"");
            o.limits.time = std::atof(v.c_str());
            // 0 and 0.0 have the right form and are caught only here.
            if (o.limits.time <= 0) usage("--time needs more than 0 seconds");
        } else if (arg == "--memory" || arg == "--output" || arg == "--box") {
            long& mb = arg == "--memory" ? o.limits.memory : arg == "--output" ? o.limits.output : o.limits.box;
            mb = wholeNumber(arg, value(arg), "a whole number of MB");
        } else if (arg == "--processes" || arg == "--files" || arg == "--jobs") {
            const long n = wholeNumber(arg, value(arg), "a whole number");
            if (arg == "--processes") o.limits.processes = n;
            else if (arg == "--files") o.limits.files = n;
            else o.jobs = static_cast<int>(n);
        } else if (arg == "--program" || arg == "--companion") {
            std::string& path = arg == "--program" ? o.program : o.companion;
            path = value(arg);
            // An empty path is how Options says that the tool is to be found, so one given by hand
            // would pass unnoticed as no option at all.
            if (path.empty()) usage(arg + " needs a path");
        } else if (arg == "--unsafe-no-sandbox") {
            o.unsafe = true;
        } else if (arg == "--") {
            // Tested before the unknown options, whose test "--" would also meet.
            usage("no programs before --");
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and is taken as a program's name.
            usage("unknown option \"" + arg + "\"");
        } else {
            break;
        }
    }
    // Goes on from the argument that ended the options, so options are not recognised after the
    // first program: a later --cpu is taken as a program's name.
    for (; a < argc && std::strcmp(argv[a], "--") != 0; ++a) o.programs.push_back(argv[a]);
    // Also the message when there are no arguments at all, or options alone.
    if (a == argc) usage("no -- between the programs and the problems");
    // ++a steps over the separator; a second "--" would be a problem's name.
    for (++a; a < argc; ++a) o.problems.push_back(argv[a]);
    if (o.programs.empty()) usage("no programs");
    if (o.problems.empty()) usage("no problems after --");
    for (const std::string& p : o.programs) {
        struct stat status {};
        // stat follows links, so a link to a regular file passes, and S_ISREG keeps out folders,
        // which often have the execute bit. Permission to read is not asked here: main refuses a
        // program whose bytes it cannot read.
        if (stat(p.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(p.c_str(), X_OK) != 0)
            usage("not an executable file: " + p);
    }
    for (const std::string& p : o.problems) {
        struct stat status {};
        // /dev/stdin passes when it is redirected from a regular file, but not when it is a pipe
        // or a terminal.
        if (stat(p.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(p.c_str(), R_OK) != 0)
            usage("not a readable file: " + p);
    }
    return o;
}
