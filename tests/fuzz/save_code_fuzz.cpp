// libFuzzer target: arbitrary bytes (up to the code slot's 256) read as a
// stored save code and restored, as the game does at start.
//
// Besides the sanitizers, the run stops when the guest's reading disagrees
// with an independent reading of the format (tests/save_code_check.h): a
// code it accepts must be one that reading accepts, must install exactly
// its fields, and must be written back byte for byte; a code it refuses
// must leave the game as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../save_code_check.h"
#include "game/rules.h"
#include "game/save_code.h"
#include "sim/sim.h"
#include "state_registry.h"
#include "state_slots.h"

namespace {

constexpr size_t kCodeCapacity = 256;

[[noreturn]] void broken(const char* what, const std::string& code) {
    std::fprintf(stderr, "save_code_fuzz: %s (code \"", what);
    for (unsigned char c : code) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\")\n");
    std::abort();
}

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kelvra_replay_state_snapshot_size()));
    kelvra_replay_state_snapshot_write(bytes.data(), bytes.size());
    return bytes;
}

// The game as a new one starts: what a refused code must leave untouched.
void start_new_game() {
    registry_reset();
    kelvra_guest_entries.register_state();
    std::vector<uint8_t> zeros(static_cast<size_t>(kelvra_replay_state_snapshot_size()), 0);
    kelvra_replay_state_snapshot_restore(zeros.data(), zeros.size());
    app::game::code_max_length = static_cast<int32_t>(kCodeCapacity);
    cfg_defaults();
    rig_setup();
    new_game(2026);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The storage service hands over 1..256 bytes; nothing else reaches the parser.
    if (size < 1 || size > kCodeCapacity) return 0;
    static bool started = false;
    if (!started) {
        start_new_game();
        started = true;
    }
    const std::string code(reinterpret_cast<const char*>(data), size);
    std::memcpy(app::game::code.v, data, size);
    app::game::code_length = static_cast<int32_t>(size);
    const int32_t cursor = app::game::cursor;
    const int32_t ok = app::game::ok;
    const std::vector<uint8_t> before = snapshot();

    const int32_t restored = code_restore(2026);
    SaveCodeFields fields{};
    const bool valid = read_save_code(code, &fields);
    if (restored != (valid ? 1 : 0)) broken(valid ? "a valid code was refused" : "an invalid code was accepted", code);
    if (!valid) {
        // Reading moves only the parser's cursor and flag.
        app::game::cursor = cursor;
        app::game::ok = ok;
        if (snapshot() != before) broken("a refused code changed the game", code);
        return 0;
    }
    if (app::game::hearts != fields.hearts || app::game::hearts_total != fields.hearts_total ||
        app::game::taps != fields.taps || app::game::goal != fields.goal ||
        app::game::climbs_followed != fields.climbs || app::sim::count != fields.gerbils ||
        app::tower::section_count != fields.floors) {
        broken("an accepted code installed other values than its fields", code);
    }
    for (int32_t k = 0; k < 8; ++k) {
        if (app::game::unlocked[k] != ((fields.unlock_mask >> k) & 1)) broken("the unlock mask was not installed", code);
    }
    code_write();
    if (app::game::code_length != static_cast<int32_t>(size) || std::memcmp(app::game::code.v, data, size) != 0) {
        broken("an accepted code was not written back byte for byte", code);
    }
    return 0;
}
