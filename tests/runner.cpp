#include "runner.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string tempPath() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/hozzarendeles-test-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return path;
}

// In the child: puts the chosen stream on fd, or exits with 127.
void place(int fd, Stream stream, const std::string& path) {
    int opened = -1;
    switch (stream) {
        case Stream::Captured:
            opened = open(path.c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_TRUNC);
            break;
        case Stream::DevNull: opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY); break;
        case Stream::DevFull: opened = open("/dev/full", fd == 0 ? O_RDONLY : O_WRONLY); break;
        case Stream::Directory: opened = open("/", O_RDONLY | O_DIRECTORY); break;
        case Stream::Closed: close(fd); return;
    }
    if (opened < 0 || dup2(opened, fd) < 0) _exit(127);
    close(opened);
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Outcome runProgram(const std::string& input, Streams streams) {
    const std::string inPath = tempPath(), outPath = tempPath(), errPath = tempPath();
    {
        std::ofstream file(inPath, std::ios::binary);
        file << input;
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        place(0, streams.in, inPath);
        place(1, streams.out, outPath);
        place(2, streams.err, errPath);
        execl(HOZZA_PROGRAM, HOZZA_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    Outcome run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    for (const std::string& path : {inPath, outPath, errPath}) std::remove(path.c_str());
    return run;
}
