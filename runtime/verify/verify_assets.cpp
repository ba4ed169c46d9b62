/*
 * Turns the asset paths a guest names into file names below one process-wide root, by text checks
 * alone, and reads such files whole.
 */
#include "verify_assets.h"
#include "file_system.h"

#include <cstdio>
#include <cstring>

namespace {
std::string g_root = ".";
}

void verify_set_asset_root(const char* root) { g_root = root != nullptr && root[0] != '\0' ? root : "."; }

std::string verify_asset_file(const char* path) {
    if (path == nullptr || path[0] == '\0' || std::strstr(path, "://") != nullptr) return "";
    if (path[0] == '/') {
        if (std::strncmp(path, "/assets/", 8) != 0) return "";
        ++path;
    }
    // No segment may climb out of the root.
    for (const char* p = path; (p = std::strstr(p, "..")) != nullptr; p += 2) {
        // Only a whole segment counts: "a/../b" is refused, while "logo..png" passes.
        const bool starts = p == path || p[-1] == '/' || p[-1] == '\\';
        const bool ends = p[2] == '\0' || p[2] == '/' || p[2] == '\\';
        if (starts && ends) return "";
    }
    return g_root + "/" + path;
}

// The output is emptied first, so a failed read leaves it empty rather than holding earlier
// contents.
bool verify_read_file(const std::string& file, std::string* bytes, size_t limit) {
    bytes->clear();
    std::vector<uint8_t> data;
    if (!fs_read_file(file.c_str(), limit, &data).ok()) return false;
    bytes->assign(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
}
