// The state sidecar: an optional file written beside a replay recording that
// holds the full state snapshot taken at each checkpoint (and at the final
// tick), so that a verifier that finds a divergence can say which slots
// differ. The replay file itself has a fixed set of members and cannot carry
// the snapshots.
//
// File format (all integers little-endian, no padding):
//
//   bytes 0..25   the text "kelvra.state-snapshots.v1" and one zero byte
//   u32           identity length L, 1..4096
//   L bytes       the build identity text (sidecar_identity_text): one
//                 "name=value\n" line per identity field, so that a sidecar
//                 is only used by the build that wrote it
//   u64           snapshot size S in bytes, 1..268435456 (the state layout's
//                 total size)
//   then records, each:
//     u64         tick (1 or more; strictly ascending from record to record)
//     S bytes     the state snapshot after that tick, exactly as the
//                 snapshot write operation gives it
//
// The records are the checkpoints (every 256 ticks) in order and, when the
// last tick is not a checkpoint, the final tick. The file ends after the
// last whole record; any other length is a damaged file. A record is about
// 16 KB for this program, so a sidecar grows by about 64 bytes per tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay_context.h"

inline constexpr char kSidecarMagic[] = "kelvra.state-snapshots.v1";  // written with its NUL
inline constexpr uint32_t kSidecarMaxIdentity = 4096;
inline constexpr uint64_t kSidecarMaxSnapshot = 268435456;

// The identity lines of a build, as a sidecar carries them.
std::string sidecar_identity_text(const ReplayBuildIdentity* identity);

// Writing: the records go to a new temporary file beside the path
// ("<path>.tmp.XXXXXX") as they are taken; commit syncs it and renames it
// over the path, discard removes it. Both release the writer.
struct SidecarWriter;
SidecarWriter* sidecar_writer_open(const char* path, const std::string& identity_text, uint64_t snapshot_size,
                                   std::string* error);
bool sidecar_writer_add(SidecarWriter* writer, uint64_t tick, const uint8_t* snapshot);
// The tick of the last record added, 0 when none.
uint64_t sidecar_writer_last_tick(const SidecarWriter* writer);
bool sidecar_writer_commit(SidecarWriter* writer, std::string* error);
void sidecar_writer_discard(SidecarWriter* writer);

// Reading the snapshot recorded for one tick.
enum class SidecarRead {
    kFound,
    kMissing,   // no file at the path
    kRefused,   // a file that cannot be used; the reason is in `problem`
};
// Checks the whole file's frame (magic, identity, snapshot size, that its
// length is a whole number of records, ascending ticks) before it takes the
// snapshot of `tick` into `snapshot`. Reads only the header, the ticks and
// the one snapshot, whatever the file's length.
SidecarRead sidecar_read_snapshot(const char* path, const std::string& identity_text, uint64_t snapshot_size,
                                  uint64_t tick, std::vector<uint8_t>* snapshot, std::string* problem);
