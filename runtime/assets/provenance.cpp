/*
 * Builds the manifest's path below a root, reads the file with a size cap, and logs either its
 * text or one line with the reason it was refused. A missing file is told apart before the read,
 * so it never counts as an error. The text is looked at only once the read has succeeded.
 */
#include "provenance.h"
#include "file_system.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kManifestPathMax = 1023;
constexpr const char* kManifestName = "kelvra_provenance.json";

void log_invalid(const char* reason, const char* path) {
    SDL_Log("Kelvra package provenance is invalid: %s path=%s", reason, path);
}

}  // namespace

void provenance_report_at(const char* root) {
    if (root == nullptr) return;
    const size_t root_length = std::strlen(root);
    const bool has_separator = root_length > 0 && (root[root_length - 1] == '/' || root[root_length - 1] == '\\');
    char path[kManifestPathMax + 1];
    const int written = std::snprintf(path, sizeof path, "%s%s%s", root, has_separator ? "" : "/", kManifestName);
    // snprintf returns the length it wanted to write, so 1024 or more means the path was cut;
    // nothing is read or logged then.
    if (written < 0 || static_cast<size_t>(written) > kManifestPathMax) return;

    if (fs_kind(path, true, nullptr) == FsKind::kMissing) return;  // a build without a package
    std::vector<uint8_t> content;
    const FsResult read = fs_read_file(path, kProvenanceManifestLimit, &content);
    if (read.error == EFBIG) {
        log_invalid("manifest exceeds 1048576 bytes", path);
    } else if (!read.ok()) {
        log_invalid("manifest read failed", path);
    } else if (std::memchr(content.data(), '\0', content.size()) != nullptr) {
        log_invalid("manifest contains an embedded NUL", path);
    } else {
        // The bytes carry no terminator, so the precision bounds the print. "%.*s" would also stop
        // at a NUL, which the check above has ruled out.
        SDL_Log("Kelvra package provenance: path=%s manifest=%.*s", path, static_cast<int>(content.size()),
                reinterpret_cast<const char*>(content.data()));
    }
}

void provenance_report() {
    const char* root = SDL_getenv("KELVRA_ASSET_ROOT");
    // SDL can return null here; provenance_report_at then does nothing.
    if (root == nullptr) root = SDL_GetBasePath();
    provenance_report_at(root);
}
