// A small stand-in for the game loop for replay tests: the registered guest
// state, a tick that derives state from the lanes it is fed, a recorder and
// a verifier run over it.
#pragma once

#include <cjson/cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "replay_context.h"
#include "replay_driver.h"
#include "replay_recorder.h"
#include "state_registry.h"
#include "state_slots.h"

namespace replay_test {

inline constexpr size_t kLanesI32 = 768;
inline constexpr size_t kLanesF32 = 64;

// What the scripted tests feed at tick t: a clock, a key held now and then,
// and a pointer moving.
inline void scripted_lanes(uint64_t t, int32_t* i32, float* f32) {
    std::memset(i32, 0, kLanesI32 * sizeof(int32_t));
    std::memset(f32, 0, kLanesF32 * sizeof(float));
    i32[0] = static_cast<int32_t>(t * 16);             // time_ms
    i32[14] = 4;                                       // version
    i32[32 + 44] = (t / 50) % 2 == 1 ? 1 : 0;          // a key, pressed for 50 ticks at a time
    f32[0] = static_cast<float>(t % 300) * 0.5f;       // pointer 0 x
}

// The stand-in tick: state depends on every lane it reads, so a changed lane
// changes the state.
inline void stand_in_tick() {
    app::sim::tick += 1;
    // Mixed in unsigned arithmetic: the value wraps as it grows, which a
    // signed int must not.
    const uint32_t mixed = static_cast<uint32_t>(app::sim::rng) * 31u + static_cast<uint32_t>(host_i32[0]) +
                           7u * static_cast<uint32_t>(host_i32[32 + 44]);
    app::sim::rng = static_cast<int32_t>(mixed);
    app::sim::cx[0] += host_f32[0];
    app::frame::display::resized = host_i32[32 + 44];
}

inline void reset_guest() {
    std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
    kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
    std::memset(host_i32.v, 0, sizeof host_i32.v);
    std::memset(host_f32.v, 0, sizeof host_f32.v);
}

// The state main leaves: a few non-zero slots of each type.
inline void stand_in_main() {
    app::cfg::accel = 0.18f;
    app::cfg::adopt_cost = 20;
    app::sim::count = 2;
    app::sim::cx[1] = -0.0f;
    app::game::code[0] = '1';
    app::frame::pointers::is_down[2] = 1;
}

// Records `ticks` ticks and returns the document text.
inline std::string record(uint64_t ticks) {
    reset_guest();
    stand_in_main();
    SnapshotInterface snapshot = kelvra_snapshot_interface();
    ReplayRecorder* recorder = replay_recorder_create(replay_build_identity(), &kelvra_state_layout, &snapshot);
    replay_recorder_start(recorder);
    for (uint64_t t = 1; t <= ticks; ++t) {
        scripted_lanes(t, host_i32.v, host_f32.v);
        replay_recorder_input(recorder, host_i32.v, kLanesI32, host_f32.v, kLanesF32);
        stand_in_tick();
        replay_recorder_after_tick(recorder);
    }
    char* text = replay_recorder_document(recorder);
    std::string out = text ? text : "";
    std::free(text);
    replay_recorder_destroy(recorder);
    return out;
}

struct Outcome {
    int32_t status;  // of the step that ended the run
    ReplayReceipt receipt;
    uint64_t ticks_run;
};

// Opens, begins and drives a replay the way the runtime does.
inline Outcome verify(const std::string& document) {
    ReplayContext context;
    replay_reset(&context);
    Outcome out{0, {}, 0};
    out.status = replay_open(&context, reinterpret_cast<const uint8_t*>(document.data()), document.size(),
                             replay_build_identity(), &kelvra_state_layout);
    if (out.status != 0) {
        out.receipt = replay_receipt_of(&context);
        return out;
    }
    reset_guest();
    stand_in_main();  // main runs before the recorded state is loaded
    SnapshotInterface snapshot = kelvra_snapshot_interface();
    out.status = replay_begin(&context, &snapshot);
    for (uint64_t t = 1; out.status == 0; ++t) {
        out.status = replay_input(&context, t, host_i32.v, kLanesI32, host_f32.v, kLanesF32);
        if (out.status != 0) break;
        stand_in_tick();
        out.status = replay_verify(&context, t);
        out.ticks_run = t;
    }
    out.receipt = replay_receipt_of(&context);
    replay_close(&context);
    return out;
}

// Parses, edits and prints a document.
inline std::string edited(const std::string& document, const std::function<void(cJSON*)>& edit) {
    cJSON* root = cJSON_Parse(document.c_str());
    edit(root);
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text;
    std::free(text);
    cJSON_Delete(root);
    return out;
}

inline cJSON* at(cJSON* object, const char* path) {
    // "a.b.2.c": members by name, array entries by number
    std::string p = path;
    cJSON* node = object;
    size_t start = 0;
    while (node != nullptr && start <= p.size()) {
        size_t dot = p.find('.', start);
        std::string part = p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
            node = cJSON_GetArrayItem(node, std::atoi(part.c_str()));
        } else {
            node = cJSON_GetObjectItemCaseSensitive(node, part.c_str());
        }
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node;
}

inline void set_number(cJSON* root, const char* path, double v) { cJSON_SetNumberValue(at(root, path), v); }

inline void set_string(cJSON* root, const char* path, const char* v) {
    cJSON* node = at(root, path);
    cJSON_free(node->valuestring);
    node->valuestring = static_cast<char*>(cJSON_malloc(std::strlen(v) + 1));
    std::strcpy(node->valuestring, v);
}

}  // namespace replay_test
