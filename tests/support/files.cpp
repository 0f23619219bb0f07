/*
 * Gives tests files, directories and environment variables that are put back when a scope ends.
 * The TempDir and ScopedEnv objects do their work in constructor and destructor, and setup steps
 * that fail go through require, which aborts. Reading is lenient instead: a missing file or
 * directory gives an empty result.
 */
#include "support/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

void removeTree(const std::string& path) {
    // Trying unlink first removes a symbolic link itself, so the removal does not descend into its
    // target.
    if (unlink(path.c_str()) == 0) return;
    // A test may have taken away the permissions that listing and emptying the directory need.
    chmod(path.c_str(), 0700);
    std::string prefix = path + "/";
    for (const std::string& name : listDirectory(path)) removeTree(prefix + name);
    rmdir(path.c_str());
}

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    require((value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str())) == 0, name);
}

}  // namespace

void require(bool condition, std::string_view what) {
    if (condition) return;
    std::perror(std::string(what).c_str());
    std::abort();
}

TempDir::TempDir() {
    const char* parent = std::getenv("TMPDIR");
    path_ = std::string(parent ? parent : "/tmp") + "/test-XXXXXX";
    // mkdtemp replaces the six X in place, so path_ then holds the real name.
    require(mkdtemp(path_.data()) != nullptr, path_);
}

TempDir::~TempDir() { removeTree(path_); }

std::string TempDir::write(std::string_view name, std::string_view content) const {
    writeFile(path(name), content);
    return path(name);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // outlive that; an unset variable leaves before_ empty and is unset again at the end.
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { setVariable(name_, before_); }

std::string readFile(const std::string& path) {
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream file(path, std::ios::binary);
    // Without the flush, a write error such as a full disk could surface only in the destructor,
    // where it goes unnoticed.
    require(file.write(content.data(), content.size()).flush().good(), path);
}

bool fileExists(const std::string& path) {
    struct stat status;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (!directory) return names;
    while (const dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}
