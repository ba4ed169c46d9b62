// Temporary directories for tests that clean up after themselves: each one is
// made fresh below the system's temporary folder and removed, with all it
// holds, when its owner goes (at the end of a test body or in a fixture's
// teardown, also when the test failed half-way).
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Removes `path` and everything below it. A test may have taken the write
// permission from a directory (to make a save fail); the permission is given
// back first so that what lies inside can go. Links are removed, never
// followed.
inline void remove_tree(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        chmod(path.c_str(), 0700);
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
        }
    }
    fs::remove_all(path, ec);
}

class TempDir {
public:
    // "/tmp/<name>_XXXXXX", made at once; path() is "" when that failed.
    explicit TempDir(const char* name) {
        std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() { remove_tree(path_); }
    TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
    TempDir& operator=(TempDir&& other) noexcept {
        if (this != &other) {
            remove_tree(path_);
            path_ = std::exchange(other.path_, std::string());
        }
        return *this;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
