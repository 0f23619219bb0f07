// Temporary directories, whole files and environment variables for tests and benchmarks.
// A failure here is a broken machine, not a finding: it is reported and ends the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Ends the process with `what` and the system's reason unless `condition` holds.
void require(bool condition, std::string_view what);

/// A fresh private directory, removed with all that it holds.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return path_; }
    std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }

    /// Creates or replaces a file in the directory and returns its path.
    std::string write(std::string_view name, std::string_view content) const;

private:
    std::string path_;
};

/// Sets an environment variable (or unsets it, given nullopt) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> before_;
};

/// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);
bool fileExists(const std::string& path);

/// The sorted names in a directory; none when it cannot be read.
std::vector<std::string> listDirectory(const std::string& path);

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
