// Temporary directories for tests that clean up after themselves: each one is
// made fresh below the system's temporary folder and removed, with all it
// holds, when its owner goes (at the end of a test body or in a fixture's
// teardown, also when the test failed half-way).
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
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
            if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().string().c_str(), 0700);
        }
    }
    fs::remove_all(path, ec);
}

class TempDir {
public:
    // "<system temporary folder>/<name>_XXXXXX" with six random letters and
    // digits, made at once and only when new; path() is "" when that failed.
    explicit TempDir(const char* name) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec) return;
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::string suffix(6, 'x');
            for (char& c : suffix) c = kChars[random() % 36];
            const fs::path candidate = base / (std::string(name) + "_" + suffix);
            if (fs::create_directory(candidate, ec)) path_ = candidate.generic_string();
        }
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
