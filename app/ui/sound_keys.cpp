#include "ui/sound_keys.h"

#include "game/sound_settings.h"
#include "state_slots.h"
#include "guest_math.h"
#include "ui/hud.h"
#include "ui/keys.h"

namespace {
// Widget id of the music button on the tips sheet (layer 3).
constexpr int32_t kIdMusic = 11;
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
    ui_set_rect(area.x, area.y, area.w, area.h);
    ui_place(300.0f, math_min(96.0f, area.h), 0, 2);
    const uint32_t text = app::sound::music_off != 0 ? kelvra::text("Music: off") : kelvra::text("Music: on");
    if (ui_text_button(draw, kLayerSheet, kIdMusic, text, 16, 1) != 0) toggle_music();
}
