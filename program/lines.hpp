// lines.hpp - the program's output as whole lines: each line is formed in
// place and handed to the kernel in one write(2), so that it is out the
// moment it is complete (the standard streams would buffer it, or split a
// long one); and the one line of a refusal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One line of output, built up in place.  Big enough for the widest line the
// program writes (a table echo row of 21 values); anything past the end is
// dropped rather than written out of bounds.
struct Line {
    std::array<char, 512> text;
    std::size_t size = 0;
};

void add(Line& line, std::string_view s);
void add(Line& line, std::int64_t value);

// Writes all of [data, data+size) to fd, waiting where fd was left
// non-blocking; false on an error (errno says which).
bool writeAll(int fd, const char* data, std::size_t size);
bool writeLine(int fd, const Line& line);

// Waits until fd is ready, for descriptors that someone left non-blocking.
void waitFor(int fd, short events);

// "hozzarendeles: <message>" on standard error, trace or no trace, in one
// write; the string form for messages that may be longer than a Line (a
// file's name in them).
void complain(const Line& message);
void complain(std::string_view message);
// The same, for a message and the text of errno after it.
void complainOfErrno(std::string_view message, int error);
