#include "ui/sound_keys.h"

#include "game/sound_settings.h"
#include "state_slots.h"
#include "ui/keys.h"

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
