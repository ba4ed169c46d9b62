/*
 * Turns a diverged checkpoint into log lines. The recorded snapshot is read from the sidecar, its
 * digest is compared with the expected one, and only then is it compared slot by slot with the
 * replayed state. Each way this can fail ends in a single line instead of the slots.
 */
#include "divergence_report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state_diff.h"
#include "state_sidecar.h"

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string. Text beyond 1535 characters is cut.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char text[1536];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

}  // namespace

// The suffix is added after any extension: "run.json" gives "run.json.snapshots". The path must
// not be null.
std::string sidecar_path_beside(const char* recording_path) { return std::string(recording_path) + ".snapshots"; }

std::vector<std::string> replay_divergence_report(const char* sidecar_path, const ReplayBuildIdentity* identity,
                                                  const StateLayout* layout, uint64_t tick, const char* expected,
                                                  const uint8_t* replayed) {
    std::vector<std::string> lines;
    std::vector<uint8_t> recorded;
    std::string problem;
    const SidecarRead read = sidecar_read_snapshot(sidecar_path, sidecar_identity_text(identity), layout->total_size,
                                                   tick, &recorded, &problem);
    if (read == SidecarRead::kMissing) {
        lines.push_back(format(
            "Kelvra replay diverging slots unknown: no state sidecar at %s; record the session with "
            "`kelvra_replay record --sidecar PATH` (or KELVRA_RECORD_SNAPSHOTS=1 beside KELVRA_RECORD_REPLAY for the "
            "game, which writes <recording>.snapshots), then verify again with `kelvra_replay verify FILE --sidecar "
            "PATH` (or KELVRA_REPLAY_SNAPSHOTS=PATH)",
            sidecar_path));
        return lines;
    }
    if (read == SidecarRead::kFound) {
        // The sidecar's snapshot must be the very state the recording
        // digested at this tick; otherwise it belongs to another recording.
        ReplayContext digest_context{};
        // The digest needs only the layout here, so a fresh context serves and is released
        // whatever the outcome. The digest text is in a local array and outlives it.
        digest_context.layout = layout;
        char digest[65];
        const bool digested = replay_state_digest(&digest_context, recorded.data(), digest) == 0;
        replay_digest_release(&digest_context);
        if (!digested) {
            // Each problem text begins with a verb because the last line of the function puts the
            // sidecar's path before it.
            problem = format("is damaged: its snapshot for tick %" PRIu64 " has a bool outside 0..1", tick);
        } else if (std::strcmp(digest, expected) != 0) {
            problem = format("does not belong to this recording: its snapshot for tick %" PRIu64
                             " does not have the recorded digest %.64s",
                             tick, expected);
        } else {
            std::vector<std::string> values;
            // `count` covers every difference, while `values` holds at most 8: with 20 differing
            // slots the header says differing=20 shown=8, and 8 lines follow.
            const uint64_t count =
                state_diff(*layout, recorded.data(), replayed, kDivergenceListedValues, &values);
            lines.push_back(format("Kelvra replay diverging slots: tick=%" PRIu64 " differing=%" PRIu64
                                   " shown=%zu sidecar=%s",
                                   tick, count, values.size(), sidecar_path));
            // Joined directly rather than through format, so a long value is not cut.
            for (const std::string& v : values) lines.push_back("Kelvra replay diverging slot " + v);
            return lines;
        }
    }
    // Reached when the read failed for a reason other than a missing sidecar, with its own problem
    // text, or when one of the two digest checks above refused the snapshot.
    lines.push_back(format("Kelvra replay sidecar refused: %s %s", sidecar_path, problem.c_str()));
    return lines;
}
