#include "asset_paths.h"


#include <SDL3/SDL_stdinc.h>

#include <cctype>
#include <cstring>

#include "file_system.h"

namespace {

constexpr size_t kPathBuffer = 4096;

struct AssetRoot {
    char path[kAssetRootMaxChars + 1];
    bool ready;       // taken already (it is taken once, on first use)
    bool configured;  // from KELVRA_ASSET_ROOT rather than the working directory
};

// The asset root of the process. File-scope: it is fixed once per process,
// on first use, and never changes afterwards.
AssetRoot g_root{};

void establish_root() {
    if (g_root.ready) return;
    const char* configured = SDL_getenv("KELVRA_ASSET_ROOT");
    if (configured != nullptr && configured[0] != '\0') {
        std::strncpy(g_root.path, configured, kAssetRootMaxChars);
        g_root.path[kAssetRootMaxChars] = '\0';
        g_root.configured = true;
    } else {
        if (!fs_current_directory(g_root.path, sizeof g_root.path)) std::strcpy(g_root.path, ".");
        g_root.configured = false;
    }
    g_root.ready = true;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive_letter(const char* path) {
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool is_rooted_assets(const char* path) {
    return std::strcmp(path, "/assets") == 0 || std::strncmp(path, "/assets/", 8) == 0;
}

// Appends `text` to out (length *used); false when it does not fit with its terminator.
bool append(char* out, size_t capacity, size_t* used, const char* text, size_t length) {
    if (*used + length + 1 > capacity) return false;
    std::memcpy(out + *used, text, length);
    *used += length;
    out[*used] = '\0';
    return true;
}

// Folds the segments of `path` into out joined by "/": empty and "."
// segments are skipped and ".." drops the last kept one. When `absolute`,
// the result starts with "/". False when it does not fit.
bool fold_segments(const char* path, bool absolute, char* out, size_t capacity) {
    size_t used = 0;
    out[0] = '\0';
    if (absolute && !append(out, capacity, &used, "/", 1)) return false;
    const size_t base = used;
    const char* p = path;
    while (*p != '\0') {
        while (is_separator(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !is_separator(*p)) ++p;
        const size_t length = static_cast<size_t>(p - start);
        if (length == 0 || (length == 1 && start[0] == '.')) continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            while (used > base && out[used - 1] != '/') --used;
            if (used > base) --used;  // the separator before the dropped segment
            out[used] = '\0';
            continue;
        }
        if (used > base && !append(out, capacity, &used, "/", 1)) return false;
        if (!append(out, capacity, &used, start, length)) return false;
    }
    return true;
}

void backslashes_to_slashes(char* path) {
    for (char* p = path; *p != '\0'; ++p) {
        if (*p == '\\') *p = '/';
    }
}

// Makes `path` absolute (against the working directory, by the platform's
// canonicalisation) and folds it, in place. A path the platform cannot make
// full is kept as it is.
bool make_full_path(char* path, size_t capacity) {
    char full[kPathBuffer];
    if (!fs_full_path(path, full, sizeof full)) return std::strlen(path) + 1 <= sizeof full;
    backslashes_to_slashes(full);
    if (full[0] == '/') return fold_segments(full, true, path, capacity);
    // A drive-letter path the system has folded already.
    if (std::strlen(full) + 1 > capacity) return false;
    std::strcpy(path, full);
    return true;
}

bool join_root(const char* root, const char* rest, char* out, size_t capacity) {
    size_t used = 0;
    out[0] = '\0';
    return append(out, capacity, &used, root, std::strlen(root)) && append(out, capacity, &used, "/", 1) &&
           append(out, capacity, &used, rest, std::strlen(rest));
}

}  // namespace

const char* asset_root() {
    establish_root();
    return g_root.path;
}

bool asset_root_configured() {
    establish_root();
    return g_root.configured;
}

bool asset_normalize(const char* path, char* out, size_t capacity) {
    if (path == nullptr || out == nullptr || capacity < 2) return false;
    const bool rooted = is_rooted_assets(path);
    if (rooted) {
        ++path;
    } else if (is_separator(path[0]) || has_drive_letter(path)) {
        return false;
    }
    if (std::strstr(path, "://") != nullptr) return false;
    char folded[kPathBuffer];
    if (!fold_segments(path, false, folded, sizeof folded)) return false;
    const size_t length = std::strlen(folded);
    if (length == 0 || length + 1 > capacity) return false;
    if (rooted && std::strcmp(folded, "assets") != 0 && std::strncmp(folded, "assets/", 7) != 0) return false;
    std::memcpy(out, folded, length + 1);
    return true;
}

bool asset_resolve_in(const char* root, bool configured, const char* path, char* out, size_t capacity) {
    if (root == nullptr || path == nullptr || path[0] == '\0' || out == nullptr || capacity < 2) return false;
    char relative[kPathBuffer];
    char result[kPathBuffer];
    if (is_rooted_assets(path)) {
        if (!asset_normalize(path, relative, sizeof relative)) return false;
        if (!join_root(root, relative, result, sizeof result)) return false;
    } else if (is_separator(path[0]) || (has_drive_letter(path) && is_separator(path[2]))) {
        if (configured) return false;
        if (std::strlen(path) + 1 > sizeof result) return false;
        std::strcpy(result, path);
    } else if (configured) {
        if (!asset_normalize(path, relative, sizeof relative)) return false;
        if (!join_root(root, relative, result, sizeof result)) return false;
    } else {
        if (!join_root(root, path, result, sizeof result)) return false;
    }
    // A path cut to fit would name a different file: refuse instead.
    if (std::strlen(result) + 1 > capacity) return false;
    backslashes_to_slashes(result);
    if (!make_full_path(result, sizeof result)) return false;
    backslashes_to_slashes(result);
    const size_t length = std::strlen(result);
    if (length + 1 > capacity) return false;
    std::memcpy(out, result, length + 1);
    return true;
}

bool asset_resolve(const char* path, char* out, size_t capacity) {
    establish_root();
    return asset_resolve_in(g_root.path, g_root.configured, path, out, capacity);
}

int64_t asset_mtime(const char* path) {
    char resolved[kPathBuffer];
    if (!asset_resolve(path, resolved, sizeof resolved)) return 0;
    FsInfo info;
    if (!fs_info(resolved, &info)) return 0;
    return info.modified_seconds;
}
