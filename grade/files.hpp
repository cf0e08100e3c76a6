// What the grader's parts share of files, paths and words: reading a file
// whole, removing a folder whatever a program left in it, finding a program
// on PATH, and saying an error or a time as a person writes them.
#pragma once

#include <string>

// errno's message.
std::string errorText();

// The file at path whole; read, where given, says whether it could be.
std::string readText(const std::string& path, bool* read = nullptr);

// Removes path and all it holds, making each folder its owner's to change
// first (a program may leave one it cannot enter); "" or what could not be
// removed, and why.
std::string removeAll(const std::string& path);

// A program's path: as given where it has a slash, else found on PATH
// (empty: nowhere).
std::string onPath(const std::string& name);

// Seconds as a person writes them: 20, 0.5.
std::string seconds(double s);
