/*
 * Flips and adjusts the sound slots in app::sound from two keys, a button and two sliders, and
 * stores them through sound_settings_save. The N key and the music button both go through
 * toggle_music, so either one flips music_off and saves in the same step. The sliders write their
 * volume slot on each pass but save only when a hold ends.
 */
#include "ui/sound_keys.h"

#include "game/sound_settings.h"
#include "state_slots.h"
#include "guest_math.h"
#include "ui/hud.h"
#include "ui/keys.h"
#include "ui/ui_draw.h"

namespace {
// Widget ids of the tips sheet's sound controls (layer 3).
constexpr int32_t kIdMusic = 11;
constexpr int32_t kIdEffectsVolume = 12;
constexpr int32_t kIdMusicVolume = 13;

constexpr int32_t kVolumeStep = 5;
constexpr float kGroupGap = 48.0f;
constexpr float kGroupMaxWidth = 560.0f;
constexpr float kLabelWidth = 130.0f;
constexpr float kLabelGap = 12.0f;
constexpr int32_t kFillColour = 5;

// One labelled slider at the current rectangle; stores the settings when
// it is let go.
void volume_slider(int32_t draw, int32_t id, uint32_t label, int32_t& volume) {
    ui_push_row(kLabelGap, 0);
    ui_take(kLabelWidth);
    if (draw != 0) {
        const UiRect r = ui_rect();
        // Level with the knob, whose shadow takes the bottom 6.
        draw_text_mid(app::res::font_label, label, r.x, r.y, r.h - 6.0f, 2);
    }
    ui_rest();
    const UiSliderResult s = ui_slider(draw, kLayerSheet, id, volume, kVolumeStep, kFillColour);
    ui_pop();
    // The slot follows the slider during a hold while the save waits for the release, so a long
    // drag is stored once rather than at each step.
    volume = s.value;
    if (s.released != 0) sound_settings_save();
}

}  // namespace

void toggle_music() {
    app::sound::music_off = app::sound::music_off != 0 ? 0 : 1;
    sound_settings_save();
}

void sound_keys() {
    if (key_pressed(kKeyM)) {
        app::sound::muted = app::sound::muted != 0 ? 0 : 1;
        sound_settings_save();
    }
    if (key_pressed(kKeyN)) toggle_music();
}

void music_button(int32_t draw, UiRect area) {
    // The caller may have placed another widget last, as title_sheet does with its play button, so
    // the rectangle goes back to `area` before placing.
    ui_set_rect(area.x, area.y, area.w, area.h);
    ui_place(kMusicButtonWidth, math_min(96.0f, area.h), 0, 2);
    const uint32_t text = app::sound::music_off != 0 ? kelvra::text("Music: off") : kelvra::text("Music: on");
    if (ui_text_button(draw, kLayerSheet, kIdMusic, text, 16, 1) != 0) toggle_music();
}

void volume_sliders(int32_t draw, UiRect area) {
    const float h = math_min(kSliderRowHeight, math_max(0.0f, area.h));
    // The groups share the width left after the gap: 1000 wide gives (1000 - 48) / 2 = 476 each,
    // while 1200 would give 576 and stops at 560.
    const float group = math_min(kGroupMaxWidth, math_max(0.0f, (area.w - kGroupGap) / 2.0f));
    ui_set_rect(area.x, area.y, area.w, area.h);
    ui_place(2.0f * group + kGroupGap, h, 0, 1);
    ui_push_row(kGroupGap, 0);
    ui_take(group);
    volume_slider(draw, kIdEffectsVolume, kelvra::text("Effects"), app::sound::effects_volume);
    ui_take(group);
    volume_slider(draw, kIdMusicVolume, kelvra::text("Music"), app::sound::music_volume);
    ui_pop();
}
