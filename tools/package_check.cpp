#include "package_check.h"

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sha256.h"

namespace {

constexpr size_t kManifestMax = 1048576;  // the game logs manifests up to this size
constexpr size_t kChunk = 1 << 16;

bool read_text(const char* path, std::string* text) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    text->clear();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text->size() <= kManifestMax) {
        text->append(buffer, n);
    }
    const bool ok = std::ferror(file) == 0 && text->size() <= kManifestMax;
    std::fclose(file);
    return ok;
}

// The file's size and SHA-256; false when it cannot be read.
bool digest_file(const std::filesystem::path& path, uint64_t* size, char hex[kSha256HexLength + 1]) {
    FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return false;
    Sha256 hash{};
    if (!sha256_begin(&hash)) {
        std::fclose(file);
        return false;
    }
    std::vector<unsigned char> buffer(kChunk);
    *size = 0;
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        sha256_update(&hash, buffer.data(), n);
        *size += n;
    }
    const bool read_ok = std::ferror(file) == 0;
    std::fclose(file);
    if (!read_ok) {
        sha256_abandon(&hash);
        return false;
    }
    return sha256_finish(&hash, hex);
}

// A listed path must stay inside the files root: relative, no "..".
bool safe_relative(const char* path) {
    if (path[0] == '\0' || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':') != nullptr) return false;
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
    if (!cJSON_IsArray(files) || !cJSON_IsString(files_root) || cJSON_GetArraySize(files) == 0) {
        std::fprintf(out, "package check: %s lists no files (needs \"files\" and \"files_root\")\n", manifest_path);
        cJSON_Delete(root);
        return 2;
    }
    const std::filesystem::path base =
        std::filesystem::path(manifest_path).parent_path() / std::filesystem::path(files_root->valuestring);
    int checked = 0;
    int bad = 0;
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, files) {
        const cJSON* path = cJSON_GetObjectItemCaseSensitive(entry, "path");
        const cJSON* size = cJSON_GetObjectItemCaseSensitive(entry, "size");
        const cJSON* sha = cJSON_GetObjectItemCaseSensitive(entry, "sha256");
        if (!cJSON_IsString(path) || !cJSON_IsNumber(size) || !cJSON_IsString(sha) || !is_sha256_hex(sha->valuestring) ||
            !safe_relative(path->valuestring)) {
            std::fprintf(out, "package check: %s has a malformed file entry\n", manifest_path);
            cJSON_Delete(root);
            return 2;
        }
        uint64_t actual_size = 0;
        char actual[kSha256HexLength + 1];
        ++checked;
        if (!digest_file(base / path->valuestring, &actual_size, actual)) {
            std::fprintf(out, "missing: %s\n", path->valuestring);
            ++bad;
        } else if (static_cast<double>(actual_size) != size->valuedouble || std::strcmp(actual, sha->valuestring) != 0) {
            std::fprintf(out, "changed: %s\n", path->valuestring);
            ++bad;
        }
    }
    cJSON_Delete(root);
    if (bad == 0) {
        std::fprintf(out, "package check: all %d listed files match\n", checked);
        return 0;
    }
    std::fprintf(out, "package check: %d of %d listed files missing or changed\n", bad, checked);
    return 1;
}
