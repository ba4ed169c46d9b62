/*
 * Turns the game's progress into a fixed sequence of base-64 fields and back. code_write and
 * code_parse must list the same fields with the same widths in the same order, since the text has
 * no separators. Reading goes through the shared cursor and the ok flag, which any bad field
 * clears. Loading checks the whole text before it touches the game; saving rebuilds the text and
 * hands it to the host's storage.
 */
#include "game/save_code.h"

#include "game/rules.h"
#include "kelvra_guest_abi.h"
#include "sim/sim.h"
#include "state_slots.h"

namespace game = app::game;

namespace {

// Ample room: the longest code, with 8 floors, has 27 characters.
constexpr int32_t kCodeCapacity = 256;
// Digits 0 to 63 become the characters 48 to 111, all printable ASCII.
constexpr int32_t kDigitBase = 48;  // digit d is the character 48 + d
constexpr uint32_t kFolder = kelvra::text("tobrel_tower");
constexpr uint32_t kKey = kelvra::text("tower");
constexpr uint32_t kCode = name_hash("app.game.code");

int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Appends one character, keeping a zero byte after the last one.
void append_char(int32_t c) {
    const int32_t at = game::code_length;
    // The last byte is reserved for the closing zero; a character that does not fit is dropped.
    if (at < 0 || at >= kCodeCapacity - 1) return;
    game::code[at] = static_cast<uint8_t>(c);
    game::code[at + 1] = 0;
    game::code_length = at + 1;
}

void append_field(int32_t value, int32_t digits) {
    for (int32_t i = 0; i < digits; ++i) {
        // The most significant digit comes first: 200 in two digits gives 200 / 64 = 3 and 200 %
        // 64 = 8. A value too large for its width would lose its top digits, hence the clamps in
        // code_write; four digits hold up to 16777215.
        int32_t divisor = 1;
        for (int32_t j = 0; j < digits - 1 - i; ++j) divisor *= 64;
        append_char(kDigitBase + (value / divisor) % 64);
    }
}

}  // namespace

void code_write() {
    game::code_length = 0;
    game::code[0] = 0;
    // Marks the format; code_parse accepts no other value here.
    append_field(1, 1);
    append_field(clamp_i(game::hearts, 0, 16000000), 4);
    append_field(clamp_i(game::hearts_total, 0, 16000000), 4);
    append_field(clamp_i(game::taps, 0, 250000), 3);
    append_field(game::goal, 1);
    append_field(clamp_i(game::climbs_followed, 0, 4000), 2);
    int32_t mask = 0;
    // Going from the highest kind down puts kind k at bit k, as code_parse expects. Kinds 0, 3 and
    // 6 give 1 + 8 + 64 = 73.
    for (int32_t k = kToyKinds - 1; k >= 0; --k) mask = mask * 2 + game::unlocked[k];
    append_field(mask, 2);
    append_field(app::sim::count, 1);
    const int32_t n = app::tower::section_count;
    append_field(n, 1);
    for (int32_t i = 0; i < n && i < kMaxFloors; ++i) append_field(app::tower::section_kind[i], 1);
    game::code_char_length = game::code_length;
}

int32_t code_read_field(int32_t digits, int32_t lo, int32_t hi) {
    int32_t acc = 0;
    for (int32_t i = 0; i < digits; ++i) {
        const int32_t at = game::cursor;
        // Reading past the end yields -1, which is handled like an invalid character.
        const int32_t d = at >= 0 && at < game::code_length && at < kCodeCapacity ? game::code[at] - kDigitBase : -1;
        if (d >= 0 && d <= 63) {
            acc = acc * 64 + d;
        } else {
            game::ok = 0;
            acc = acc * 64;
        }
        game::cursor = at + 1;
    }
    // A value out of range is replaced by lo, so callers can go on with a usable number, such as a
    // floor count for their loop, while ok records the failure.
    if (acc >= lo && acc <= hi) return acc;
    game::ok = 0;
    return lo;
}

int32_t code_parse(int32_t apply, int32_t seed) {
    game::cursor = 0;
    game::ok = 1;
    if (code_read_field(1, 1, 1) != 1) game::ok = 0;
    const int32_t hearts = code_read_field(4, 0, 16000000);
    const int32_t hearts_total = code_read_field(4, 0, 16000000);
    const int32_t taps = code_read_field(3, 0, 250000);
    const int32_t goal = code_read_field(1, 0, 10);
    const int32_t climbs = code_read_field(2, 0, 4000);
    const int32_t mask = code_read_field(2, 0, 255);
    const int32_t gerbils = code_read_field(1, 1, 6);
    const int32_t floors = code_read_field(1, 1, 8);
    // The floor count is set before the kinds are written to the floors.
    if (apply != 0 && game::ok == 1) tower_set_floors(floors);
    for (int32_t i = 0; i < floors; ++i) {
        const int32_t kind = code_read_field(1, 0, 7);
        if (apply != 0) app::tower::section_kind[i] = kind;
    }
    // The text must end exactly after the last floor: a two-floor code has 19 + 2 = 21 characters,
    // and a longer one is refused.
    if (game::cursor != game::code_length) game::ok = 0;
    if (apply == 0 || game::ok == 0) return game::ok;
    tower_build();
    toys_setup();
    sim_reset(gerbils, seed);
    // Must precede the assignments below, as it resets the very counters and unlocks they restore.
    progress_reset();
    game::hearts = hearts;
    game::hearts_total = hearts_total;
    game::taps = taps;
    game::goal = goal;
    game::climbs_followed = climbs;
    for (int32_t k = 0; k < kToyKinds; ++k) game::unlocked[k] = (mask >> k) & 1;
    return 1;
}

int32_t code_restore(int32_t seed) {
    // A dry run first, because the applying pass writes floor kinds before it has seen the end of
    // the text.
    if (code_parse(0, seed) != 1) return 0;
    return code_parse(1, seed);
}

int32_t game_load(int32_t seed) {
    // A stored text the game cannot use (empty, or not a valid code) is kept
    // by the host, moved aside before the new game's first save; when the
    // host then puts the save before it in its place, that one is tried.
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        game::code_length = 0;
        const int32_t n = storage_load_service(kFolder, kKey, kCode, kCodeCapacity);
        if (n < 0 || n > kCodeCapacity) return 0;
        if (n > 0) {
            // code_read_field stops at code_length, so the stored size must be set before parsing.
            game::code_length = n;
            if (code_restore(seed) == 1) return 1;
        }
        game::code_length = 0;
        if (storage_reject_service(kFolder, kKey) != 2) return 0;
    }
    return 0;
}

int32_t game_save() {
    code_write();
    game::dirty = 0;
    // Any save, on quitting or automatic, restarts the countdown.
    game::autosave_t = 0;
    const int32_t length = game::code_length;
    if (length < 0 || length > kCodeCapacity) return 0;
    return storage_save_service(kFolder, kKey, kCode, length);
}

void autosave_step() {
    if (game::dirty != 1) return;
    // Counts from the first unsaved change; further changes do not restart it, so steady play
    // cannot put the save off.
    game::autosave_t += 1;
    if (game::autosave_t >= app::cfg::autosave_ticks) game_save();
}
