#include "game/sound_cues.h"

#include "game/rules.h"
#include "guest_math.h"
#include "sim/sim.h"
#include "state_slots.h"
#include "ui/camera.h"

namespace {

namespace snd = app::sound;
namespace items = app::toys::items;
namespace bubbles = app::game::bubbles;
using namespace sound_abi;

constexpr int32_t kWheel = 0;
constexpr int32_t kChewBlock = 2;
constexpr int32_t kSandBath = 5;
constexpr int32_t kSeedDish = 6;
// A running gerbil keeps a wheel near 2.84 degrees per step; at that speed
// the whirr is at its full level.
constexpr float kWheelFullSpin = 2.8f;
// Sounds spread gently across the stereo field, never hard left or right.
constexpr float kPanWidth = 0.6f;
// The hearts counter sits at the top left.
constexpr float kCounterPan = -0.5f;

int32_t unlocked_count() {
    int32_t n = 0;
    for (int32_t k = 0; k < kToyKinds; ++k) n += app::game::unlocked[k];
    return n;
}

float pan_at(float sx) {
    if (!(app::ui::w > 0.0f)) return 0.0f;
    return math_clamp((sx / app::ui::w) * 2.0f - 1.0f, -1.0f, 1.0f) * kPanWidth;
}

// How much of toy t's room band (from 200 above its floor down to the floor)
// is on the canvas, 0..1.
float toy_on_screen(int32_t t) {
    const float top = world_to_screen(items::x[t], items::floor_y[t] - 200.0f).y;
    const float bottom = world_to_screen(items::x[t], items::floor_y[t]).y;
    const float band = bottom - top;
    if (!(band > 0.0f)) return 0.0f;
    const float seen = math_min(bottom, app::ui::h) - math_max(top, 0.0f);
    return math_clamp(seen / band, 0.0f, 1.0f);
}

// A variation for the host's pitch and timing, from the tick and the cue's
// place: the same session always varies the same way.
int32_t vary_of(int32_t index, int32_t kind) {
    uint32_t h = kNameHashBasis;
    const uint32_t parts[4] = {static_cast<uint32_t>(app::frame::tick_index), static_cast<uint32_t>(app::sim::tick),
                               static_cast<uint32_t>(index), static_cast<uint32_t>(kind)};
    for (uint32_t p : parts) {
        for (int32_t b = 0; b < 4; ++b) {
            h ^= (p >> (8 * b)) & 0xffu;
            h *= kNameHashPrime;
        }
    }
    return static_cast<int32_t>((h ^ (h >> 16)) & 0xffu);
}

void cue(int32_t kind, float pan, float gain) {
    const int32_t i = snd::count;
    if (i < 0 || i >= kCueCapacity) return;
    snd::cues::kind[i] = kind;
    snd::cues::pan[i] = pan;
    snd::cues::gain[i] = math_clamp(gain, 0.0f, 1.0f);
    snd::cues::vary[i] = vary_of(i, kind);
    snd::count = i + 1;
}

bool consumable(int32_t kind) { return kind == kSeedDish || kind == kChewBlock; }

void bubble_cues(const SoundWatch& before) {
    for (int32_t s = 0; s < kBubbleSlots; ++s) {
        const bool flying = bubbles::active[s] != 0 && bubbles::fly[s] > 0;
        if (before.bubble_live[s] != 0 && flying && bubbles::tapped[s] != 0) {
            cue(kCuePop, pan_at(bubble_screen_pos(s).x), 0.9f);
        }
    }
    for (int32_t s = 0; s < kBubbleSlots; ++s) {
        // A flight only ever ends by reaching 0 (the slot may be taken by a
        // new bubble within the same tick, which starts at 0 too).
        if (before.bubble_fly[s] > 0 && bubbles::fly[s] == 0) {
            cue(kCueChime, kCounterPan, before.bubble_tapped[s] != 0 ? 0.6f : 0.25f);
        }
    }
}

void toy_cues(const SoundWatch& before) {
    for (int32_t t = 0; t < app::toys::count && t < 12; ++t) {
        const int32_t kind = items::kind[t];
        if (consumable(kind) && before.toy_kind[t] == kind && before.toy_state[t] > 2 && items::state[t] == 0) {
            const ScreenPoint p = world_to_screen(items::x[t], items::floor_y[t]);
            cue(kCueRefill, pan_at(p.x), 0.25f + 0.5f * toy_on_screen(t));
        }
    }
}

void interface_cues(const SoundWatch& before) {
    const int32_t sheet = app::ui::sheet;
    const int32_t selected = app::ui::selected;
    if (app::tower::section_count > before.floors || app::sim::count > before.gerbils ||
        unlocked_count() > before.unlocked) {
        cue(kCuePurchase, 0.0f, 0.8f);
    }
    if (app::game::goal > before.goal) cue(kCueGoal, 0.0f, 0.9f);
    if (selected >= 0 && selected < app::sim::count && selected != before.selected) {
        cue(kCueSqueak, pan_at(world_to_screen(app::sim::cx[selected], app::sim::cy[selected]).x), 0.7f);
    }
    if (before.sheet == 0 && sheet != 0) cue(kCueSheetOpen, 0.0f, 0.5f);
    if (before.sheet != 0 && sheet == 0) cue(kCueSheetClose, 0.0f, 0.4f);
    const bool sound_back = before.muted != 0 && snd::muted == 0;
    if (app::ui::speed != before.speed || snd::music_off != before.music_off || sound_back) {
        cue(kCueClick, 0.0f, 0.5f);
    }
}

// The loudest toy of each continuous sound sets its level and pan.
void loop_levels() {
    float level[kLoopCount] = {0.0f, 0.0f};
    float pan[kLoopCount] = {0.0f, 0.0f};
    for (int32_t t = 0; t < app::toys::count && t < 12; ++t) {
        const int32_t kind = items::kind[t];
        float l = 0.0f;
        int32_t loop = -1;
        if (kind == kWheel) {
            loop = kLoopWheel;
            l = math_min(math_abs(items::spin[t]) / kWheelFullSpin, 1.0f);
        } else if (kind == kSandBath && items::state[t] != 0) {
            loop = kLoopSand;
            l = 1.0f;
        }
        if (loop < 0 || !(l > 0.0f)) continue;
        l = l * toy_on_screen(t);
        if (l > level[loop]) {
            level[loop] = l;
            pan[loop] = pan_at(world_to_screen(items::x[t], items::floor_y[t]).x);
        }
    }
    for (int32_t k = 0; k < kLoopCount; ++k) {
        snd::loops::level[k] = level[k];
        snd::loops::pan[k] = pan[k];
    }
}

}  // namespace

SoundWatch sound_watch() {
    snd::count = 0;
    SoundWatch w{};
    w.goal = app::game::goal;
    w.sheet = app::ui::sheet;
    w.selected = app::ui::selected;
    w.speed = app::ui::speed;
    w.floors = app::tower::section_count;
    w.gerbils = app::sim::count;
    w.unlocked = unlocked_count();
    w.music_off = snd::music_off;
    w.muted = snd::muted;
    for (int32_t s = 0; s < kBubbleSlots; ++s) {
        w.bubble_live[s] = bubbles::active[s] != 0 && bubbles::fly[s] == 0;
        w.bubble_fly[s] = bubbles::active[s] != 0 ? bubbles::fly[s] : 0;
        w.bubble_tapped[s] = bubbles::tapped[s];
    }
    for (int32_t t = 0; t < 12; ++t) {
        w.toy_kind[t] = items::kind[t];
        w.toy_state[t] = items::state[t];
    }
    return w;
}

void sound_cues_write(const SoundWatch& before) {
    bubble_cues(before);
    toy_cues(before);
    interface_cues(before);
    loop_levels();
}
