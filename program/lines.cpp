// Lines of output, one write(2) each (lines.hpp).
#include "lines.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "lib/trace_format.hpp"

void add(Line& line, std::string_view s) {
    // The copy is clamped to the room left: with size at 500, a text of 20 characters gives its
    // first 12, size becomes 512, and later calls add nothing.
    const std::size_t n = std::min(s.size(), line.text.size() - line.size);
    std::memcpy(line.text.data() + line.size, s.data(), n);
    line.size += n;
}

void add(Line& line, std::int64_t value) {
    char* first = line.text.data() + line.size;
    char* last = line.text.data() + line.text.size();
    auto [end, ec] = std::to_chars(first, last, value);
    // A number that does not fit is left out whole, never cut to fewer digits, because size moves
    // only when to_chars succeeds.
    if (ec == std::errc()) line.size = static_cast<std::size_t>(end - line.text.data());
}

void waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    // The result is not looked at: if a signal ends the wait early, writeAll just tries its write
    // again and comes back here if need be.
    poll(&p, 1, -1);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            // A write may take only part of the data, so the loop goes on from the first byte not
            // yet taken.
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(fd, POLLOUT);
        } else {
            // A write that returns 0 sets no errno, so EIO stands in for callers that report it.
            if (n == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

bool writeLine(int fd, const Line& line) {
    return writeAll(fd, line.text.data(), line.size);
}

void complain(const Line& message) {
    Line line;
    add(line, traceformat::Refused);
    add(line, std::string_view(message.text.data(), message.size));
    add(line, "\n");
    writeLine(STDERR_FILENO, line);
}

void complain(std::string_view message) {
    std::string line(traceformat::Refused);
    line += message;
    line += "\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
}

void complainOfErrno(std::string_view message, int error) {
    Line line;
    add(line, message);
    add(line, std::strerror(error));
    complain(line);
}
