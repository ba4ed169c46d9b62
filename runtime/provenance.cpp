/*
 * Looks for one manifest file under a root folder and copies its text to the log, or logs why it
 * was refused. The root comes from an environment variable, or from the program's base folder when
 * that is unset. The text is not parsed: only its size and the absence of zero bytes are checked.
 * No root, an overlong path or a file that does not open ends the report silently.
 */
#include "provenance.h"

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
    // snprintf returns the length it wanted to write, so more than 1023 means the path was cut and
    // would name a different file.
    if (written < 0 || static_cast<size_t>(written) > kManifestPathMax) return;

    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return;
    // One byte more than the limit tells an oversized manifest apart.
    char* content = static_cast<char*>(std::malloc(kProvenanceManifestLimit + 1));
    if (content == nullptr) {
        std::fclose(file);
        SDL_Log("Kelvra package provenance is invalid: allocation failed path=%s", path);
        return;
    }
    const size_t length = std::fread(content, 1, kProvenanceManifestLimit + 1, file);
    // A short read can be the end of the file or an error; only the stream can tell, so it is
    // asked before it is closed.
    const bool read_failed = std::ferror(file) != 0;
    std::fclose(file);
    if (read_failed) {
        log_invalid("manifest read failed", path);
    } else if (length > kProvenanceManifestLimit) {
        log_invalid("manifest exceeds 1048576 bytes", path);
    } else if (std::memchr(content, '\0', length) != nullptr) {
        log_invalid("manifest contains an embedded NUL", path);
    } else {
        // The buffer has no terminator, so the precision bounds the print. The zero byte check
        // above keeps the text from being cut short here.
        SDL_Log("Kelvra package provenance: path=%s manifest=%.*s", path, static_cast<int>(length), content);
    }
    std::free(content);
}

void provenance_report() {
    const char* root = SDL_getenv("KELVRA_ASSET_ROOT");
    if (root == nullptr) root = SDL_GetBasePath();
    provenance_report_at(root);
}
