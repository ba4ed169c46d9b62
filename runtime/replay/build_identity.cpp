// This build's identity: what a replay file must carry to be verified here.
// The digests are fixed when the program is built (tools/gen_identity.py);
// the observed input lists name every host frame lane the guest reads.
#include <cstdio>

#include "build_identity_values.h"
#include "replay_context.h"
#include "replay_driver.h"

namespace {

// This must equal the number of integer entries build_lists adds: 5 + 3 + 6 + 4 + 2 single values,
// 512 keys and 8 pointers of 4 values make 564. It sizes the array and is also the length given to
// the digest and the identity.
constexpr size_t kObservedI32 = 564;
// The same rule for floats: 8 pointers of 6 values, 10 display values and 2 wheel values make 60.
constexpr size_t kObservedF32 = 60;

// The identity is worked out once, on first use, and never changes while the
// process runs: a cache of constants, kept at file scope because the
// descriptors' path strings point into it for the life of the process.
struct IdentityCache {
    ReplayInputDescriptor i32[kObservedI32];
    ReplayInputDescriptor f32[kObservedF32];
    // A row must hold its longest path with the terminator: "keys[511]" needs 10 of the 16 bytes,
    // and "pointers[7].x_normalized" needs 25 of the 32 in the float table.
    char key_paths[512][16];
    char pointer_i32_paths[32][32];
    char pointer_f32_paths[48][32];
    char input_usage[65];
    ReplayBuildIdentity identity;
    bool ready = false;
};
IdentityCache g_cache;

// The entry's index is its position in the list, while `lane` is given separately and may differ.
// There is no bounds check, so the array must have room for every call.
void add(ReplayInputDescriptor* list, size_t* count, uint32_t lane, const char* path, const char* family) {
    list[*count] = ReplayInputDescriptor{static_cast<uint32_t>(*count), lane, path, family};
    *count += 1;
}

// The order of the calls decides each entry's index, so an entry inserted in the middle shifts all
// those after it. Both counters start at zero, and a second run would overwrite the same entries.
void build_lists() {
    size_t n = 0;
    static const char* const kFirst[] = {"time_ms", "pointer_count", "dropped_pointer_count", "quit_requested",
                                         "tick_index"};
    static const uint32_t kFirstLanes[] = {0, 7, 8, 9, 10};
    for (int i = 0; i < 5; ++i) add(g_cache.i32, &n, kFirstLanes[i], kFirst[i], "i32");
    add(g_cache.i32, &n, 11, "resized", "display");
    add(g_cache.i32, &n, 12, "screen_width_px", "display");
    add(g_cache.i32, &n, 13, "screen_height_px", "display");
    static const char* const kRecord[] = {"version", "flags", "tick_hz", "window_focused", "window_minimized",
                                          "time_us"};
    for (uint32_t i = 0; i < 6; ++i) add(g_cache.i32, &n, 14 + i, kRecord[i], "i32");
    static const char* const kSizes[] = {"native_width_px", "native_height_px", "drawable_width_px",
                                         "drawable_height_px"};
    // Lanes have gaps where indexes have none: lanes 20 and 21 are skipped, so native_width_px has
    // index 14 but lane 22.
    for (uint32_t i = 0; i < 4; ++i) add(g_cache.i32, &n, 22 + i, kSizes[i], "display");
    add(g_cache.i32, &n, 30, "display.generation", "display");
    add(g_cache.i32, &n, 31, "display.density_generation", "display");
    for (uint32_t k = 0; k < 512; ++k) {
        std::snprintf(g_cache.key_paths[k], sizeof g_cache.key_paths[k], "keys[%u]", k);
        // Twenty entries come before the keys, so keys[k] has index 20 + k and lane 32 + k;
        // keys[511] ends at index 531 and lane 543.
        add(g_cache.i32, &n, 32 + k, g_cache.key_paths[k], "keyboard");
    }
    static const char* const kPointerInts[] = {"id", "is_down", "went_down", "went_up"};
    for (uint32_t p = 0; p < 8; ++p) {
        for (uint32_t j = 0; j < 4; ++j) {
            char* path = g_cache.pointer_i32_paths[4 * p + j];
            std::snprintf(path, sizeof g_cache.pointer_i32_paths[0], "pointers[%u].%s", p, kPointerInts[j]);
            // For pointers[2].went_down, p is 2 and j is 2: its path is in row 10, its lane is 554
            // and its index is 542.
            add(g_cache.i32, &n, 544 + 4 * p + j, path, "pointer");
        }
    }
    size_t m = 0;
    static const char* const kPointerFloats[] = {"x_logical",  "y_logical",    "dx_logical",
                                                 "dy_logical", "x_normalized", "y_normalized"};
    for (uint32_t p = 0; p < 8; ++p) {
        for (uint32_t j = 0; j < 6; ++j) {
            char* path = g_cache.pointer_f32_paths[6 * p + j];
            std::snprintf(path, sizeof g_cache.pointer_f32_paths[0], "pointers[%u].%s", p, kPointerFloats[j]);
            // In the float list index and lane agree throughout: pointers[3].dx_logical is 6 * 3 +
            // 2 = 20 in both.
            add(g_cache.f32, &m, 6 * p + j, path, "pointer");
        }
    }
    static const char* const kDisplay[] = {"display.content_scale", "display.raster_scale",  "display.logical_width",
                                           "display.logical_height", "display.safe_x",       "display.safe_y",
                                           "display.safe_width",     "display.safe_height",  "display.available_width",
                                           "display.available_height"};
    for (uint32_t i = 0; i < 10; ++i) add(g_cache.f32, &m, 48 + i, kDisplay[i], "display");
    // The wheel's movement in the pass (notches right, notches up).
    add(g_cache.f32, &m, 58, "wheel_x", "wheel");
    add(g_cache.f32, &m, 59, "wheel_y", "wheel");
}

}  // namespace

// The first call fills the cache and later calls return the same address, so the caller must not
// free the result.
const ReplayBuildIdentity* replay_build_identity() {
    if (!g_cache.ready) {
        build_lists();
        // The digest covers both lists, so it can only be taken once they are complete.
        replay_input_usage_digest(g_cache.i32, kObservedI32, g_cache.f32, kObservedF32, g_cache.input_usage);
        g_cache.identity = ReplayBuildIdentity{
            "0.1.0",
            "tobrel-raroz-0.1.0",
            KELVRA_SOURCE_SHA256,
            KELVRA_STATE_LAYOUT_SHA256,
            KELVRA_COMPILER_LAYOUT_SHA256,
            KELVRA_ASSET_MANIFEST_SHA256,
            4,
            768,
            64,
            g_cache.input_usage,
            60,
            "simulation_after_tick",
            "input_only_no_external_observations",
            0,
            g_cache.i32,
            kObservedI32,
            g_cache.f32,
            kObservedF32,
        };
        // Set last, after the lists, the digest and the identity are all in place.
        g_cache.ready = true;
    }
    return &g_cache.identity;
}

namespace {
// These three adapters give the snapshot functions the context parameter that SnapshotInterface
// expects. They ignore it and pass sizes and results through unchanged.
int32_t snapshot_size(void*) { return kelvra_replay_state_snapshot_size(); }
int32_t snapshot_write(void*, uint8_t* buffer, size_t capacity) {
    return kelvra_replay_state_snapshot_write(buffer, capacity);
}
int32_t snapshot_restore(void*, const uint8_t* buffer, size_t length) {
    return kelvra_replay_state_snapshot_restore(buffer, length);
}
}  // namespace

SnapshotInterface kelvra_snapshot_interface() {
    // The context is null because the adapters never read it.
    return SnapshotInterface{nullptr, snapshot_size, snapshot_write, snapshot_restore};
}
