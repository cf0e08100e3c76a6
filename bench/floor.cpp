// The floor for a traced run: writes a captured trace to standard output with
// one write per line, as the program must, and does nothing else.
//   bench-floor TRACE-FILE > destination
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay TRACE-FILE\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> text(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n <= 0) return 1;
        got += static_cast<size_t>(n);
    }
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = nl ? nl + 1 : end;
        if (write(STDOUT_FILENO, p, static_cast<size_t>(stop - p)) != stop - p) return 1;
        p = stop;
    }
    return 0;
}
