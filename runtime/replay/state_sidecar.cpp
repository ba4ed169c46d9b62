/*
 * Writes a sidecar record by record and reads one tick's snapshot back out of it. Opening a writer
 * puts the whole header into the file, each add appends a tick and its snapshot, and commit or
 * discard ends the writer's life. A failed add marks the writer, so that commit can then only
 * discard the file. The reader checks the header against the caller's own identity text and
 * snapshot size first, since the record positions are computed from those sizes, and then walks
 * the ticks.
 */
#include "state_sidecar.h"

#include "checked_paths.h"
#include "file_system.h"


#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMagicLength = sizeof kSidecarMagic;  // with the NUL
// Offset of the identity's length field, not of its text: the magic takes 26 bytes, so the length
// sits at 26 and the text starts at 30.
constexpr size_t kIdentityAt = kMagicLength;

// Shifting instead of copying memory gives the same file on a host of any byte order. Bits above
// `bytes` are dropped, so the caller picks a width that holds the value: 300 in 4 bytes becomes 2C
// 01 00 00.
void put_le(uint8_t* out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get_le(const uint8_t* in, size_t bytes) {
    uint64_t value = 0;
    // The cast has to come before the shift: a plain uint8_t would be promoted to int, and
    // shifting that by 32 or more is undefined.
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

// Reads exactly `length` bytes at `offset`; false on a short read.
bool read_at(FsFile file, uint64_t offset, void* data, size_t length) {
    size_t count = 0;
    return fs_read_fully_at(file, offset, data, length, &count).ok() && count == length;
}

std::string value_of(const std::string& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

// The next line of `text` from `at` (without its line feed); moves `at` on.
std::string next_line(const std::string& text, size_t* at) {
    // A last line without a line feed runs to the end of the text. Once `at` equals the size,
    // further calls return an empty line, which lets first_difference go on when one text is
    // shorter.
    const size_t end = text.find('\n', *at);
    const std::string line = text.substr(*at, end == std::string::npos ? std::string::npos : end - *at);
    *at = end == std::string::npos ? text.size() : end + 1;
    return line;
}

// The first identity line that differs, named for the refusal.
std::string first_difference(const std::string& theirs, const std::string& ours) {
    size_t a = 0, b = 0;
    while (a < theirs.size() || b < ours.size()) {
        const std::string line_a = next_line(theirs, &a);
        const std::string line_b = next_line(ours, &b);
        if (line_a == line_b) continue;
        const size_t eq = line_b.find('=');
        // The lines are matched up to and including the '=', so values are only compared under the
        // same field name. With "release_id=a" against "release_id=b" the result is "release_id
        // differs: sidecar a, this build b". An exhausted text of ours gives an empty line and
        // ends here too.
        if (eq == std::string::npos || line_a.compare(0, eq + 1, line_b, 0, eq + 1) != 0) {
            return "its identity has other fields";
        }
        return line_b.substr(0, eq) + " differs: sidecar " + value_of(line_a) + ", this build " + value_of(line_b);
    }
    // Reached when the texts differ but no line does, as when only the final line feed is absent.
    return "its identity differs";
}

}  // namespace

// The field order is part of the format, because the reader compares the text as a whole. A null
// value still produces its line, so the set of names stays constant; a null asset manifest is
// spelled "null", the others become empty.
std::string sidecar_identity_text(const ReplayBuildIdentity* id) {
    std::string text;
    const struct {
        const char* name;
        const char* value;
    } fields[] = {
        {"kelvra_version", id->kelvra_version},
        {"release_id", id->release_id},
        {"source_sha256", id->source_sha256},
        {"state_layout_sha256", id->state_layout_sha256},
        {"compiler_layout_sha256", id->compiler_layout_sha256},
        {"asset_manifest_sha256", id->asset_manifest_sha256 != nullptr ? id->asset_manifest_sha256 : "null"},
        {"input_usage_sha256", id->input_usage_sha256},
    };
    for (const auto& f : fields) {
        text += f.name;
        text += '=';
        text += f.value != nullptr ? f.value : "";
        text += '\n';
    }
    return text;
}

// `last_tick` starts at 0, which stands for no record yet. `failed` is never cleared once set.
struct SidecarWriter {
    CheckedWrite file;
    uint64_t snapshot_size;
    uint64_t last_tick;
    bool failed;
};

// Refuses sizes that the reader would refuse as well, before any file is created. On null the
// reason is in `error` and the caller has nothing to release.
SidecarWriter* sidecar_writer_open(const char* path, const std::string& identity_text, uint64_t snapshot_size,
                                   std::string* error) {
    if (identity_text.empty() || identity_text.size() > kSidecarMaxIdentity || snapshot_size < 1 ||
        snapshot_size > kSidecarMaxSnapshot) {
        *error = "the identity or the snapshot size is outside the format's bounds";
        return nullptr;
    }
    SidecarWriter* w = new SidecarWriter{CheckedWrite{}, snapshot_size, 0, false};
    std::string why;
    if (!checked_write_begin(&w->file, path, &why)) {
        *error = std::string("cannot write the sidecar to ") + path + ": " + why;
        delete w;
        return nullptr;
    }
    // The header is 26 + 4 + L + 8 bytes; an identity of 200 bytes puts the first record at offset
    // 238.
    std::vector<uint8_t> header(kMagicLength + 4 + identity_text.size() + 8);
    std::memcpy(header.data(), kSidecarMagic, kMagicLength);
    put_le(header.data() + kIdentityAt, identity_text.size(), 4);
    std::memcpy(header.data() + kIdentityAt + 4, identity_text.data(), identity_text.size());
    put_le(header.data() + kIdentityAt + 4 + identity_text.size(), snapshot_size, 8);
    if (!checked_write_bytes(&w->file, header.data(), header.size())) {
        *error = "cannot write " + w->file.temp + ": " + fs_error_text(w->file.error);
        // The message is built first because it reads the writer, which this call deletes.
        sidecar_writer_discard(w);
        return nullptr;
    }
    return w;
}

// `snapshot` must point to at least the snapshot size given at opening; no length is passed to
// check it.
bool sidecar_writer_add(SidecarWriter* w, uint64_t tick, const uint8_t* snapshot) {
    if (w == nullptr || w->failed) return false;
    // A tick that is not above the last one fails the whole writer, not just this record: after
    // 256, both 255 and 256 do so, and 0 does so from the start.
    if (tick <= w->last_tick) {
        w->failed = true;
        return false;
    }
    uint8_t tick_bytes[8];
    put_le(tick_bytes, tick, 8);
    if (!checked_write_bytes(&w->file, tick_bytes, sizeof tick_bytes) ||
        !checked_write_bytes(&w->file, snapshot, static_cast<size_t>(w->snapshot_size))) {
        // The file may now end in a partial record, so no later add may follow it and commit must
        // not put it in place.
        w->failed = true;
        return false;
    }
    w->last_tick = tick;
    return true;
}

uint64_t sidecar_writer_last_tick(const SidecarWriter* w) { return w != nullptr ? w->last_tick : 0; }

// Releases a non-null writer whatever the result, so the pointer must not be used or discarded
// afterwards. A null writer returns false and leaves `error` untouched.
bool sidecar_writer_commit(SidecarWriter* w, std::string* error) {
    if (w == nullptr) return false;
    if (w->failed) {
        *error = "cannot write " + w->file.temp;
        sidecar_writer_discard(w);
        return false;
    }
    std::string why;
    const bool ok = checked_write_commit(&w->file, &why);
    if (!ok) *error = "cannot write the sidecar to " + w->file.path + ": " + why;
    delete w;
    return ok;
}

void sidecar_writer_discard(SidecarWriter* w) {
    if (w == nullptr) return;
    checked_write_abort(&w->file);
    delete w;
}

// `snapshot` is only meaningful on kFound, and `problem` is only set on kRefused.
SidecarRead sidecar_read_snapshot(const char* path, const std::string& identity_text, uint64_t snapshot_size,
                                  uint64_t tick, std::vector<uint8_t>* snapshot, std::string* problem) {
    // Without blocking and only a regular file, as for the replay file.
    FsFile file;
    const FsResult opened = fs_open_for_reading(path, &file);
    if (!opened.ok()) {
        if (opened.error == ENOENT) return SidecarRead::kMissing;
        *problem = std::string("cannot be opened: ") + fs_error_text(opened);
        return SidecarRead::kRefused;
    }
    // Closes the file on every return below. It is declared after the open has succeeded, so a
    // failed open is not closed.
    struct Closer {
        FsFile file;
        ~Closer() { fs_close(&file); }
    } closer{file};
    uint64_t file_size = 0;
    if (!fs_file_is_regular(file, &file_size)) {
        *problem = "is not a regular file";
        return SidecarRead::kRefused;
    }
    char magic[kMagicLength];
    uint8_t length_bytes[4];
    if (!read_at(file, 0, magic, kMagicLength) || std::memcmp(magic, kSidecarMagic, kMagicLength) != 0) {
        *problem = "is not a state sidecar (no kelvra.state-snapshots.v1 header)";
        return SidecarRead::kRefused;
    }
    if (!read_at(file, kIdentityAt, length_bytes, 4)) {
        *problem = "is truncated inside its header";
        return SidecarRead::kRefused;
    }
    const uint64_t identity_length = get_le(length_bytes, 4);
    // Checked before the string is allocated, as a damaged length field could ask for almost 4
    // GiB.
    if (identity_length < 1 || identity_length > kSidecarMaxIdentity) {
        *problem = "is damaged: its identity length is outside 1..4096";
        return SidecarRead::kRefused;
    }
    std::string identity(static_cast<size_t>(identity_length), '\0');
    uint8_t size_bytes[8];
    if (!read_at(file, kIdentityAt + 4, identity.data(), identity.size()) ||
        !read_at(file, kIdentityAt + 4 + identity_length, size_bytes, 8)) {
        *problem = "is truncated inside its header";
        return SidecarRead::kRefused;
    }
    // Compared before the snapshot size, so that a different build is reported by the field that
    // differs.
    if (identity != identity_text) {
        *problem = "belongs to another build (" + first_difference(identity, identity_text) + ")";
        return SidecarRead::kRefused;
    }
    const uint64_t recorded_size = get_le(size_bytes, 8);
    if (recorded_size != snapshot_size) {
        char text[160];
        std::snprintf(text, sizeof text, "holds snapshots of %" PRIu64 " bytes, this build's hold %" PRIu64,
                      recorded_size, snapshot_size);
        *problem = text;
        return SidecarRead::kRefused;
    }
    const uint64_t first_record = kIdentityAt + 4 + identity_length + 8;
    const uint64_t record_size = 8 + snapshot_size;
    // The first test keeps the unsigned subtraction from wrapping. With a header of 238 bytes and
    // snapshots of 16384, a record is 16392 bytes and a file of 49414 holds exactly three. A file
    // with no records passes and is refused later for lacking the tick.
    if (file_size < first_record || (file_size - first_record) % record_size != 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "is truncated or damaged: %" PRIu64 " bytes after its header are not a whole number of "
                      "%" PRIu64 "-byte records",
                      file_size < first_record ? 0 : file_size - first_record, record_size);
        *problem = text;
        return SidecarRead::kRefused;
    }
    const uint64_t records = (file_size - first_record) / record_size;
    uint64_t previous = 0, found_at = 0;
    bool found = false;
    // The walk goes on after a match, so disorder in later records still refuses the file.
    // Starting `previous` at 0 also rejects a first tick of 0.
    for (uint64_t r = 0; r < records; ++r) {
        uint8_t tick_bytes[8];
        const uint64_t at = first_record + r * record_size;
        if (!read_at(file, at, tick_bytes, 8)) {
            *problem = "could not be read";
            return SidecarRead::kRefused;
        }
        const uint64_t t = get_le(tick_bytes, 8);
        if (t <= previous) {
            char text[160];
            std::snprintf(text, sizeof text, "is damaged: record %" PRIu64 " has tick %" PRIu64 " after tick %" PRIu64,
                          r, t, previous);
            *problem = text;
            return SidecarRead::kRefused;
        }
        previous = t;
        if (t == tick) {
            found = true;
            found_at = at + 8;
        }
    }
    if (!found) {
        char text[120];
        std::snprintf(text, sizeof text, "holds no snapshot for tick %" PRIu64, tick);
        *problem = text;
        return SidecarRead::kRefused;
    }
    snapshot->assign(static_cast<size_t>(snapshot_size), 0);
    if (!read_at(file, found_at, snapshot->data(), snapshot->size())) {
        *problem = "could not be read";
        return SidecarRead::kRefused;
    }
    return SidecarRead::kFound;
}
