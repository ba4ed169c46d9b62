#include "runtime_driver.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_timer.h>

#include <cstring>

#include "asset_paths.h"
#include "audio_cues.h"
#include "audio_device.h"
#include "console_close.h"
#include "display_metrics.h"
#include "event_pump.h"
#include "frame_record.h"
#include "gfx_hooks.h"
#include "guest_fault.h"
#include "host_context.h"
#include "host_report.h"
#include "host_requests.h"
#include "input_events.h"
#include "session_recording.h"
#include "state_registry.h"
#include "storage.h"
#include "storage_log.h"
#include "storage_save_queue.h"
#include "window.h"

namespace {

struct BufferSpec {
    const char* name;
    uint32_t type;
    uint64_t elements;
};

constexpr BufferSpec kBuffers[5] = {
    {"host_i32", kElementI32, gfx_layout::kHostI32Count},  {"host_f32", kElementF32, gfx_layout::kHostF32Count},
    {"gfx_cmd_i32", kElementI32, gfx_layout::kI32Count}, {"gfx_cmd_f32", kElementF32, gfx_layout::kF32Count},
    {"gfx_cmd_u8", kElementU8, gfx_layout::kU8Count},
};

struct RuntimeState {
    bool initialized;
    GuestEntries entries;
    int32_t stage;
    int32_t entry_code;
    bool replay_active;
    uint64_t replay_tick;
    SnapshotInterface replay_snapshot;
    ReplayReceipt live_receipt;
    ReplayReceipt final_receipt;  // survives the reset at shutdown
    void* buffers[5];
};

// The runtime's own record. One instance: the runtime is started once per
// process, and the guest entries it calls have no context argument.
RuntimeState g_rt;

// Zeroes the runtime's record, keeping the final receipt.
void runtime_state_reset() {
    const ReplayReceipt final_receipt = g_rt.final_receipt;
    g_rt = RuntimeState{};
    g_rt.final_receipt = final_receipt;
}

void copy_receipt_out() {
    g_rt.live_receipt = replay_context_receipt();
    g_rt.final_receipt = g_rt.live_receipt;
}

void close_replay() {
    if (!g_rt.replay_active) return;
    copy_receipt_out();
    replay_close();
    g_rt.replay_active = false;
    storage_set_isolated(false);
}

// Binds the five guest buffers; all are looked up before any is used.
bool bind_buffers() {
    bool ok = true;
    for (size_t i = 0; i < 5; ++i) {
        const RegistryCollection* c = registry_find_collection(name_hash(kBuffers[i].name), 0, kBuffers[i].type);
        g_rt.buffers[i] = c != nullptr && c->data != nullptr && c->count >= kBuffers[i].elements ? c->data : nullptr;
        if (g_rt.buffers[i] == nullptr) ok = false;
    }
    if (!ok) {
        host_stop(kStatusFailed,
                  "Kelvra mobile runtime could not bind guest buffers: host_i32=%p host_f32=%p gfx_cmd_i32=%p "
                  "gfx_cmd_f32=%p gfx_cmd_u8=%p",
                  g_rt.buffers[0], g_rt.buffers[1], g_rt.buffers[2], g_rt.buffers[3], g_rt.buffers[4]);
        return false;
    }
    static constexpr size_t kElementBytes[5] = {4, 4, 4, 4, 1};
    for (size_t i = 0; i < 5; ++i) std::memset(g_rt.buffers[i], 0, kBuffers[i].elements * kElementBytes[i]);
    return true;
}

// Graphics first, then the renderer and window it drew on, then the window
// system: whoever made the window destroys it.
void release_window_and_graphics() {
    storage_set_notice_sink(nullptr);
    storage_set_quit_request(nullptr);
    gfx_shutdown();
    window_destroy();
}

// Failing after the window exists: release graphics, window, registry and state.
int32_t fail_after_window() {
    release_window_and_graphics();
    registry_reset();
    host_requests_reset();
    runtime_state_reset();
    return kStatusFailed;
}

// While main runs, the window it asked for is set up before its first image
// or font is prepared (main asks for its window first): the requests are
// read before and after main as always; this only moves the first reading
// of main's request ahead of the resources.
void apply_requests_from_main() {
    if (g_rt.stage == kStageMain) host_requests_poll();
}

// The host's start, in order: the window and renderer, graphics on them, the
// first display metrics and events, input from a clean slate, the startup
// render test, then graphics' start. False (the window gone again) when the
// window could not be made or the render test failed.
bool start_host(const HostConfig& config) {
    if (window_create(config.width, config.height, config.title) == 0) return false;
    SDL_Window* window = window_handle();
    SDL_Renderer* renderer = window_renderer();
    gfx_attach(window, renderer);
    gfx_set_path_resolver(asset_resolve);
    gfx_set_before_resource_request(apply_requests_from_main);
    display_apply_logical_presentation();
    const char* renderer_name = SDL_GetRendererName(renderer);
    SDL_Log("Kelvra graphics initialized (SDL renderer): %dx%d name=%s", display_state().logical_w,
            display_state().logical_h, renderer_name != nullptr ? renderer_name : "?");

    display_metrics_refresh();
    display_set_minimised(window_minimised());
    events_pump();
    display_log_metrics();
    input_reset();
    if (!gfx_run_startup_render_test(renderer, display_state().logical_w, display_state().logical_h)) {
        host_record_failure(kStatusWindowFailed, "%s", gfx_render_test_report().error);
        gfx_context_reset();
        window_destroy();
        return false;
    }
    const RecordingPresentation& recording = window_recording();
    gfx_capture_set_quit_request(input_request_quit);
    gfx_capture_set_recording(recording.on ? recording.width : 0, recording.on ? recording.height : 0);
    gfx_start(asset_root());
    // What storage tells the player is drawn over the frame by the host.
    storage_set_notice_sink(gfx_notice_show);
    // A fatal guest fault still has the saves made before it written.
    guest_fault_set_before_exit(storage_save_queue_finish);
    // A player who would rather quit than play without their unreadable
    // save quits as with Escape.
    storage_set_quit_request(input_request_quit);
    return true;
}

uint64_t elapsed_us(uint64_t before, uint64_t after) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    if (frequency == 0 || after < before) return 0;
    const uint64_t d = after - before;
    return d / frequency * 1000000u + d % frequency * 1000000u / frequency;
}

}  // namespace

int32_t runtime_init(const HostConfig* config, const GuestEntries* entries) {
    if (g_rt.initialized) return kStatusAlreadyInitialised;
    if (config == nullptr || config->width <= 0 || config->height <= 0 || entries == nullptr ||
        entries->register_state == nullptr || entries->main == nullptr || entries->tick == nullptr ||
        entries->render == nullptr) {
        return kStatusFailed;
    }
    g_rt.final_receipt = ReplayReceipt{};

    if (config->replay_bytes == nullptr) {
        if (config->replay_length != 0) return kStatusFailed;
    } else {
        const SnapshotInterface& s = config->snapshot;
        if (config->replay_length == 0 || config->identity == nullptr || config->state_layout == nullptr ||
            s.size == nullptr || s.write == nullptr || s.restore == nullptr) {
            return kStatusFailed;
        }
        replay_reset();
        // Everything the file alone can be checked for is checked before a
        // window is made and the game's images are prepared.
        if (replay_open(config->replay_bytes, config->replay_length, config->identity, config->state_layout) != 0 ||
            replay_check_start_state(&s) != 0) {
            g_rt.final_receipt = replay_context_receipt();
            replay_close();
            return kStatusFailed;
        }
        g_rt.replay_active = true;
        // A replay never reads or writes the player's stored texts.
        storage_set_isolated(true);
        g_rt.live_receipt = ReplayReceipt{};
        g_rt.replay_tick = 1;
        g_rt.replay_snapshot = s;
    }

    registry_reset();
    host_requests_reset();
    if (!start_host(*config)) {
        close_replay();
        runtime_state_reset();
        return kStatusWindowFailed;
    }

    g_rt.entries = *entries;
    g_rt.initialized = true;
    g_rt.entries.register_state();
    if (registration_failed()) {
        host_stop(kStatusFailed, "Kelvra mobile runtime could not bind all guest globals");
        close_replay();
        return fail_after_window();
    }
    if (!bind_buffers()) {
        close_replay();
        return fail_after_window();
    }

    host_requests_poll();
    g_rt.stage = kStageMain;
    g_rt.entry_code = g_rt.entries.main();
    host_requests_poll();
    if (g_rt.entry_code != 0) {
        return host_stop(kStatusStop, "Kelvra mobile main entry requested stop with code %d", g_rt.entry_code);
    }

    if (!g_rt.replay_active) {
        session_recording_start();
        return kStatusContinue;
    }
    const int32_t begun = replay_begin(&g_rt.replay_snapshot);
    copy_receipt_out();
    if (begun == 0) return kStatusContinue;
    close_replay();
    return fail_after_window();
}

// In live play the guest gets one last tick whose frame record carries the
// quit flag: it saves the game there and does nothing else. Without it a
// player who quits loses whatever changed since the last autosave (up to
// five seconds of play). The tick is not recorded: a recording ends with the
// last tick that was played, and a replay never quits this way.
namespace {

void give_quitting_tick(int32_t* host_i32, float* host_f32) {
    session_fill_lanes(host_i32, host_f32);
    host_i32[kLaneQuit] = 1;
    host_requests_poll();
    g_rt.stage = kStageTick;
    const int32_t code = g_rt.entries.tick();
    host_requests_poll();
    if (code != 1) SDL_Log("Kelvra mobile quitting tick returned %d", code);
}

}  // namespace

namespace {

// Calls a guest entry as the stage it is, keeping its code; the time it took
// in microseconds when `timed` (the overlay's timing switch), else 0.
uint64_t call_guest_entry(int32_t stage, int32_t (*entry)(), bool timed) {
    const uint64_t start = timed ? SDL_GetPerformanceCounter() : 0;
    g_rt.stage = stage;
    g_rt.entry_code = entry();
    return timed ? elapsed_us(start, SDL_GetPerformanceCounter()) : 0;
}

}  // namespace

int32_t runtime_step() {
    if (!g_rt.initialized) return kStatusNotInitialised;

    if (!input_state().pumped) events_pump();
    int32_t* host_i32 = static_cast<int32_t*>(g_rt.buffers[0]);
    float* host_f32 = static_cast<float*>(g_rt.buffers[1]);
    if (console_close_requested() && !quit_pending()) {
        SDL_Log("Kelvra quit requested: the console is closing");
        input_request_quit();
    }
    if (quit_pending()) {
        host_stop(kStatusStop, "Kelvra mobile runtime received a quit event before the frame");
        if (!g_rt.replay_active) give_quitting_tick(host_i32, host_f32);
        return kStatusStop;
    }
    if (!g_rt.replay_active) {
        session_fill_lanes(host_i32, host_f32);
        session_recording_input(host_i32, host_f32);
    }
    host_requests_poll();

    if (g_rt.replay_active) {
        const int32_t fed = replay_input(g_rt.replay_tick, host_i32, kHostI32Lanes, host_f32, kHostF32Lanes);
        copy_receipt_out();
        if (fed != 0) {
            return host_stop(host_status_of_replay(g_rt.live_receipt.status), "Kelvra replay input failed: %s (%s)",
                             g_rt.live_receipt.code, g_rt.live_receipt.diagnostic);
        }
    }

    const bool timed = gfx_timing_switch();
    const uint64_t tick_us = call_guest_entry(kStageTick, g_rt.entries.tick, timed);
    if (g_rt.entry_code != 0) {
        return host_stop(kStatusStop, "Kelvra mobile tick entry requested stop with code %d", g_rt.entry_code);
    }
    session_recording_after_tick();

    bool completed = false;
    if (g_rt.replay_active) {
        const int32_t verified = replay_verify(g_rt.replay_tick);
        copy_receipt_out();
        if (verified < 0) {
            const ReplayReceipt& r = g_rt.live_receipt;
            if (r.status == kReplayDiverged) {
                return host_stop(kStatusReplayDiverged, "Kelvra replay diverged: %s", r.diagnostic);
            }
            return host_stop(host_status_of_replay(r.status), "Kelvra replay verification failed: %s (%s)", r.code,
                             r.diagnostic);
        }
        ++g_rt.replay_tick;
        completed = verified == 1;
    }

    const uint64_t render_us = call_guest_entry(kStageRender, g_rt.entries.render, timed);
    if (g_rt.entry_code != 0) {
        return host_stop(kStatusStop, "Kelvra mobile render entry requested stop with code %d", g_rt.entry_code);
    }
    if (timed) gfx_overlay_timings(tick_us, render_us);
    // What the save worker has to tell the player is shown from this frame.
    storage_notice_poll();

    gfx_submit_frame(static_cast<int32_t*>(g_rt.buffers[2]), static_cast<float*>(g_rt.buffers[3]),
                     static_cast<uint8_t*>(g_rt.buffers[4]));
    // The frame is out: the next pass pumps the events again.
    events_rearm();
    audio_after_tick(window_minimised());
    return completed ? kStatusStop : kStatusContinue;
}

void runtime_shutdown() {
    if (!g_rt.initialized) return;
    // The saves made so far (the quitting tick's last of all) are written
    // before anything else goes; a failure among them is still logged.
    storage_save_queue_finish();
    storage_notice_poll();
    session_recording_finish();
    close_replay();
    audio_device_close();
    release_window_and_graphics();
    registry_reset();
    host_requests_reset();
    runtime_state_reset();
}

int32_t runtime_entry_code() { return g_rt.entry_code; }
int32_t runtime_entry_stage() { return g_rt.stage; }
ReplayReceipt replay_receipt() { return g_rt.replay_active ? g_rt.live_receipt : g_rt.final_receipt; }
int32_t* runtime_host_i32() { return static_cast<int32_t*>(g_rt.buffers[0]); }
float* runtime_host_f32() { return static_cast<float*>(g_rt.buffers[1]); }
