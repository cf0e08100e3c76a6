// What the grader's parts share of files and words (see files.hpp).
#include "files.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

// Reads errno as it is now, so call it before anything else that may change it.
std::string errorText() { return std::strerror(errno); }

std::string readText(const std::string& path, bool* read) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // An empty file sets the fail bit of text, not of file, so it still counts as read.
    text << file.rdbuf();
    if (read != nullptr) *read = file.is_open() && !file.bad();
    return text.str();
}

std::string removeAll(const std::string& path) {
    struct stat status {};
    // lstat, so a symbolic link is itself removed and what it points to is left alone. A path that
    // is not there counts as removed.
    if (lstat(path.c_str(), &status) != 0) return errno == ENOENT ? "" : path + ": " + errorText();
    if (!S_ISDIR(status.st_mode)) return unlink(path.c_str()) == 0 ? "" : path + ": " + errorText();
    chmod(path.c_str(), 0700);
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return path + ": " + errorText();
    // The names are gathered and the folder closed before going deeper: nothing is removed while
    // the folder is being read, and nesting does not pile up open descriptors.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        const std::string failed = removeAll(path + "/" + name);
        if (!failed.empty()) return failed;
    }
    return rmdir(path.c_str()) == 0 ? "" : path + ": " + errorText();
}

std::string onPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    // Empty entries of PATH are passed over, not taken as the current folder.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}
