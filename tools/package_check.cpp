/*
 * Loads a JSON manifest, finds the files root beside it, then hashes each listed file in chunks
 * and compares size and digest. A malformed manifest or entry ends the run at once, while a
 * missing or changed file is only counted so that the rest still get reported. Files on disk that
 * the manifest does not list are not looked at.
 */
#include "package_check.h"

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_system.h"
#include "sha256.h"

namespace {

constexpr size_t kManifestMax = 1048576;  // the game logs manifests up to this size
// 65536 bytes per read, so memory use does not grow with the file.
constexpr size_t kChunk = 1 << 16;

bool read_text(const char* path, std::string* text) {
    std::vector<uint8_t> bytes;
    if (!fs_read_file(path, kManifestMax, &bytes).ok()) return false;
    text->assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

// The file's size and SHA-256; false when it cannot be read.
bool digest_file(const std::string& path, uint64_t* size, char hex[kSha256HexLength + 1]) {
    FsFile file;
    if (!fs_open_for_reading(path.c_str(), &file).ok()) return false;
    // From here on, each early return has to close the file first.
    if (!fs_file_is_regular(file, nullptr)) {
        fs_close(&file);
        return false;
    }
    fs_set_blocking(file);
    Sha256 hash{};
    if (!sha256_begin(&hash)) {
        fs_close(&file);
        return false;
    }
    std::vector<unsigned char> buffer(kChunk);
    *size = 0;
    FsResult read;
    // The running size doubles as the read offset. With full reads, a 150000-byte file arrives as
    // 65536, 65536 and 18928 bytes, and a read of 0 then ends the loop.
    for (;;) {
        size_t n = 0;
        read = fs_read_at(file, *size, buffer.data(), buffer.size(), &n);
        if (!read.ok() || n == 0) break;
        sha256_update(&hash, buffer.data(), n);
        *size += n;
    }
    // Closed before the read result is judged, so both outcomes release the handle; a failed close
    // also fails the digest.
    const bool closed = fs_close(&file).ok();
    const bool read_ok = read.ok() && closed;
    if (!read_ok) {
        // A hash that was begun is ended exactly once, by abandon here or by finish below.
        sha256_abandon(&hash);
        return false;
    }
    return sha256_finish(&hash, hex);
}

// A listed path must stay inside the files root: relative, no "..".
bool safe_relative(const char* path) {
    if (path[0] == '\0' || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr) return false;
    // Compares whole path components, so a..b is accepted while a/../b is refused.
    for (const auto& part : std::filesystem::path(path)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

int package_check(const char* manifest_path, FILE* out) {
    std::string text;
    if (!read_text(manifest_path, &text)) {
        std::fprintf(out, "package check: cannot read %s\n", manifest_path);
        return 2;
    }
    cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
    const cJSON* files = cJSON_GetObjectItemCaseSensitive(root, "files");
    const cJSON* files_root = cJSON_GetObjectItemCaseSensitive(root, "files_root");
    // Also catches a failed parse: root is then null, the cJSON lookups return null and the type
    // tests fail. An empty list is an error, so checking nothing never counts as a match.
    if (!cJSON_IsArray(files) || !cJSON_IsString(files_root) || cJSON_GetArraySize(files) == 0) {
        std::fprintf(out, "package check: %s lists no files (needs \"files\" and \"files_root\")\n", manifest_path);
        cJSON_Delete(root);
        return 2;
    }
    // UTF-8 paths joined as text: the platform layer takes them as they are.
    const std::string manifest = manifest_path;
    const size_t slash = manifest.find_last_of("/\\");
    const std::string base =
        (slash == std::string::npos ? std::string() : manifest.substr(0, slash + 1)) + files_root->valuestring + "/";
    int checked = 0;
    int bad = 0;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, files) {
        const cJSON* path = cJSON_GetObjectItemCaseSensitive(entry, "path");
        const cJSON* size = cJSON_GetObjectItemCaseSensitive(entry, "size");
        const cJSON* sha = cJSON_GetObjectItemCaseSensitive(entry, "sha256");
        // The type tests must precede the calls that read valuestring, which is null for
        // non-strings.
        if (!cJSON_IsString(path) || !cJSON_IsNumber(size) || !cJSON_IsString(sha) || !is_sha256_hex(sha->valuestring) ||
            !safe_relative(path->valuestring)) {
            std::fprintf(out, "package check: %s has a malformed file entry\n", manifest_path);
            cJSON_Delete(root);
            return 2;
        }
        uint64_t actual_size = 0;
        char actual[kSha256HexLength + 1];
        ++checked;
        // Unreadable and non-regular files are reported as missing too. Otherwise the size is
        // compared as a double, the type cJSON parses numbers into, which is exact up to 2^53.
        if (!digest_file(base + path->valuestring, &actual_size, actual)) {
            std::fprintf(out, "missing: %s\n", path->valuestring);
            ++bad;
        } else if (static_cast<double>(actual_size) != size->valuedouble || std::strcmp(actual, sha->valuestring) != 0) {
            std::fprintf(out, "changed: %s\n", path->valuestring);
            ++bad;
        }
    }
    // Frees the strings that path and sha pointed into; only the counters are used after this.
    cJSON_Delete(root);
    if (bad == 0) {
        std::fprintf(out, "package check: all %d listed files match\n", checked);
        return 0;
    }
    std::fprintf(out, "package check: %d of %d listed files missing or changed\n", bad, checked);
    return 1;
}
