/*
 * Plays a replay through the guest's entries and reports how it ended. headless_run opens the
 * replay, has the guest register its globals, binds and zeroes the shared buffers, calls main
 * once, then loops over ticks. The buffer pointers are fetched once, before main, and serve every
 * tick as the only path for input lanes and draw commands. The loop has no bound of its own: it
 * ends when an entry returns nonzero, a replay call fails, or a tick is reported as the last. Each
 * exit passes through finish, which fills in the status and receipt.
 */
#include "headless_run.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame_validate.h"
#include "state_registry.h"

namespace {

// Both lane counts serve twice: as the least size the registered buffer must have, and as the
// length given to replay_input. Raising one therefore demands a larger guest buffer too.
constexpr size_t kHostI32Lanes = 768;
constexpr size_t kHostF32Lanes = 64;

struct Buffer {
    const char* name;
    uint32_t type;
    uint64_t elements;
    size_t element_bytes;

    // Counts only the elements asked for here, so host_i32 gives 768 * 4 = 3072 bytes even where
    // the guest registered more.
    size_t bytes() const { return static_cast<size_t>(elements) * element_bytes; }
};

// The five buffers the guest shares with the host, zeroed before its main
// entry as the windowed runtime does.
constexpr Buffer kBuffers[5] = {
    {"host_i32", kElementI32, kHostI32Lanes, 4},
    {"host_f32", kElementF32, kHostF32Lanes, 4},
    {"gfx_cmd_i32", kElementI32, gfx_layout::kI32Count, 4},
    {"gfx_cmd_f32", kElementF32, gfx_layout::kF32Count, 4},
    {"gfx_cmd_u8", kElementU8, gfx_layout::kU8Count, 1},
};

// The lambdas capture nothing, so they convert to plain function pointers, and they ignore their
// context. At file scope the table outlives the run, after which the replay is still open.
const SnapshotInterface kSnapshot{
    nullptr,
    [](void*) { return kelvra_replay_state_snapshot_size(); },
    [](void*, uint8_t* buffer, size_t capacity) { return kelvra_replay_state_snapshot_write(buffer, capacity); },
    [](void*, const uint8_t* buffer, size_t length) { return kelvra_replay_state_snapshot_restore(buffer, length); },
};

void stop_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
void stop_reason(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The render-contract check of one frame, with the windowed host's lines: a
// rejected frame is named once per kind of failure and skipped, and the
// first accepted complete frame is traced once.
struct FrameCheck {
    // One bit per failure code already named; starts at zero for each run.
    uint32_t logged_failures;
    bool contract_logged;
};

void check_frame(FrameCheck* check, const int32_t* i32, const float* f32, const uint8_t* u8) {
    using namespace gfx_layout;
    const int32_t code = gfx_validate_frame(i32, f32);
    if (code != kGfxValid) {
        // Codes 1 to 30 have a bit each (code 3 gives 8); anything else shares bit 31, which also
        // keeps the shift in range. Of the codes sharing it, only the first one met is logged.
        const uint32_t bit = code >= 1 && code <= 30 ? (1u << code) : (1u << 31);
        if (check->logged_failures & bit) return;
        check->logged_failures |= bit;
        // No renderer was ever made or lost: both generations are the first.
        stop_reason("Kelvra renderer rejected frame: stage=%s failure=%s magic=%d version=%d backend=%s "
                    "surface_generation=%u renderer_generation=%u",
                    gfx_validation_stage(code), gfx_validation_name(code), i32[kHeaderMagic], i32[kHeaderVersion],
                    "sdl", 1u, 1u);
        return;
    }
    const int32_t version = i32[kHeaderVersion];
    const int32_t flags = i32[kHeaderFlags];
    // A frame of the current version without the complete flag leaves contract_logged unset, so a
    // later frame can still be traced. Other accepted versions are traced whatever their flags.
    if ((version == kVersion && (flags & kFlagComplete) == 0) || check->contract_logged) return;
    check->contract_logged = true;
    const GfxCounts counts = gfx_clamp_counts(i32);
    stop_reason("Kelvra render contract v%d trace=%u flags=%d lines=%d rects=%d sprites=%d text=%d", version,
                gfx_frame_trace(i32, f32, u8, counts), flags, counts.lines, counts.rects, counts.instances,
                counts.texts);
}

struct Run {
    HeadlessOutcome outcome;
};

// The receipt is taken here, at the very end, so it includes the step that ended the run. The
// replay is not closed.
HeadlessOutcome finish(Run* run, int32_t status) {
    run->outcome.status = status;
    run->outcome.receipt = replay_context_receipt();
    return run->outcome;
}

}  // namespace

// All five are looked up before one is zeroed, so a false result leaves the guest's memory
// unchanged, though data may be partly filled. A longer buffer is accepted and its tail is not
// zeroed.
bool headless_bind_buffers(void* data[5]) {
    for (size_t i = 0; i < 5; ++i) {
        const RegistryCollection* c = registry_find_collection(name_hash(kBuffers[i].name), 0, kBuffers[i].type);
        if (c == nullptr || c->data == nullptr || c->count < kBuffers[i].elements) return false;
        data[i] = c->data;
    }
    for (size_t i = 0; i < 5; ++i) std::memset(data[i], 0, kBuffers[i].bytes());
    return true;
}

HeadlessOutcome headless_run(const HeadlessConfig& config) {
    Run run{};
    const GuestEntries& entries = *config.entries;
    replay_reset();
    // Comes before the registry is reset, so a replay that does not open ends the run before the
    // guest's registration is touched.
    if (replay_open(config.replay_bytes, config.replay_length, replay_build_identity(), &kelvra_state_layout) != 0) {
        return finish(&run, kHeadlessFailed);
    }

    registry_reset();
    entries.register_state();
    void* buffers[5] = {};
    if (registration_failed()) {
        stop_reason("Kelvra mobile runtime could not bind all guest globals");
        return finish(&run, kHeadlessFailed);
    }
    if (!headless_bind_buffers(buffers)) {
        stop_reason("Kelvra mobile runtime could not bind guest buffers");
        return finish(&run, kHeadlessFailed);
    }
    auto* host_i32 = static_cast<int32_t*>(buffers[0]);
    auto* host_f32 = static_cast<float*>(buffers[1]);
    auto* cmd_i32 = static_cast<int32_t*>(buffers[2]);
    auto* cmd_f32 = static_cast<float*>(buffers[3]);
    auto* cmd_u8 = static_cast<uint8_t*>(buffers[4]);

    // The stage is set before the call, so the outcome names the entry that returned the code.
    run.outcome.entry_stage = kHeadlessStageMain;
    run.outcome.entry_code = entries.main();
    if (run.outcome.entry_code != 0) {
        stop_reason("Kelvra mobile main entry requested stop with code %d", run.outcome.entry_code);
        return finish(&run, kHeadlessStop);
    }
    // Must follow main, so that the replay begins from the state main has set up.
    if (replay_begin(&kSnapshot) != 0) return finish(&run, kHeadlessFailed);

    run.outcome.started = true;
    FrameCheck check{};
    for (uint64_t tick = 1;; ++tick) {
        if (replay_input(tick, host_i32, kHostI32Lanes, host_f32, kHostF32Lanes) != 0) {
            const ReplayReceipt r = replay_context_receipt();
            stop_reason("Kelvra replay input failed: %s (%s)", r.code, r.diagnostic);
            return finish(&run, r.status == kReplayDiverged ? kHeadlessDiverged : kHeadlessFailed);
        }

        run.outcome.entry_stage = kHeadlessStageTick;
        run.outcome.entry_code = entries.tick();
        if (run.outcome.entry_code != 0) {
            stop_reason("Kelvra mobile tick entry requested stop with code %d", run.outcome.entry_code);
            return finish(&run, kHeadlessStop);
        }

        // With unchecked_ticks at 3, ticks 1 and 2 give 0 and tick 3 gives 1, without a call to
        // replay_verify. Otherwise its result decides: negative fails, 1 marks the last tick, 0
        // goes on. The comparison sits before render, so it sees the state as tick left it.
        const int32_t verified = config.unchecked_ticks != 0 ? (tick >= config.unchecked_ticks ? 1 : 0) : replay_verify(tick);
        if (verified < 0) {
            const ReplayReceipt r = replay_context_receipt();
            if (r.status == kReplayDiverged) {
                stop_reason("Kelvra replay diverged: %s", r.diagnostic);
                return finish(&run, kHeadlessDiverged);
            }
            stop_reason("Kelvra replay verification failed: %s (%s)", r.code, r.diagnostic);
            return finish(&run, kHeadlessFailed);
        }

        // The guest draws every tick: its render entry may keep state that
        // the next tick reads, and its frame is checked against the contract.
        run.outcome.entry_stage = kHeadlessStageRender;
        run.outcome.entry_code = entries.render();
        if (run.outcome.entry_code != 0) {
            stop_reason("Kelvra mobile render entry requested stop with code %d", run.outcome.entry_code);
            return finish(&run, kHeadlessStop);
        }
        check_frame(&check, cmd_i32, cmd_f32, cmd_u8);
        // Tested only now, so the last tick's frame is rendered and checked as well.
        if (verified == 1) return finish(&run, kHeadlessStop);
    }
}
