#include "game/sound_settings.h"

#include "state_slots.h"

namespace {

namespace snd = app::sound;

constexpr uint32_t kFolder = kelvra::text("tobrel_tower");
constexpr uint32_t kKey = kelvra::text("sound");
constexpr uint32_t kSettings = name_hash("app.sound.settings");
constexpr int32_t kCapacity = 48;
// "muted=M music=N": the two flags sit at fixed places. The volumes follow
// as " effects=E music_volume=V", each a whole number 0..100 written without
// leading zeros; a text that stops after the flags is the earlier form.
constexpr char kFlags[] = "muted=0 music=1";
constexpr int32_t kFlagsLength = 15;
constexpr int32_t kMutedAt = 6;
constexpr int32_t kMusicAt = 14;
constexpr char kEffectsLabel[] = " effects=";
constexpr char kMusicVolumeLabel[] = " music_volume=";

int32_t flag_at(int32_t at) {
    const int32_t c = snd::settings[at];
    return c == '0' ? 0 : c == '1' ? 1 : -1;
}

bool flags_valid() {
    if (snd::settings_length < kFlagsLength) return false;
    for (int32_t i = 0; i < kFlagsLength; ++i) {
        if (i == kMutedAt || i == kMusicAt) {
            if (flag_at(i) < 0) return false;
        } else if (snd::settings[i] != static_cast<uint8_t>(kFlags[i])) {
            return false;
        }
    }
    return true;
}

// Reads `label` at *at; false when the text holds anything else there.
bool read_label(const char* label, int32_t* at) {
    for (int32_t i = 0; label[i] != '\0'; ++i) {
        if (*at >= snd::settings_length || snd::settings[*at] != static_cast<uint8_t>(label[i])) return false;
        *at += 1;
    }
    return true;
}

// Reads a volume at *at: 1 to 3 digits, no leading zero but for "0" itself,
// at most 100; -1 when there is none.
int32_t read_volume(int32_t* at) {
    int32_t value = 0;
    int32_t digits = 0;
    while (*at < snd::settings_length && digits < 4) {
        const int32_t c = snd::settings[*at];
        if (c < '0' || c > '9') break;
        if (digits == 1 && value == 0) return -1;
        value = value * 10 + (c - '0');
        digits += 1;
        *at += 1;
    }
    if (digits == 0 || value > kVolumeFull) return -1;
    return value;
}

void write_char(int32_t* at, int32_t c) {
    snd::settings[*at] = static_cast<uint8_t>(c);
    *at += 1;
}

void write_label(int32_t* at, const char* label) {
    for (int32_t i = 0; label[i] != '\0'; ++i) write_char(at, label[i]);
}

void write_volume(int32_t* at, int32_t value) {
    if (value < 0) value = 0;
    if (value > kVolumeFull) value = kVolumeFull;
    if (value >= 100) write_char(at, '0' + value / 100);
    if (value >= 10) write_char(at, '0' + value / 10 % 10);
    write_char(at, '0' + value % 10);
}

// Takes the settings from the stored text of n bytes; false (and the state
// left alone) when it is no settings text.
bool settings_take(int32_t n) {
    snd::settings_length = n;
    if (!flags_valid()) return false;
    int32_t effects = kVolumeFull;
    int32_t music = kVolumeFull;
    if (n > kFlagsLength) {
        int32_t at = kFlagsLength;
        if (!read_label(kEffectsLabel, &at)) return false;
        effects = read_volume(&at);
        if (effects < 0 || !read_label(kMusicVolumeLabel, &at)) return false;
        music = read_volume(&at);
        if (music < 0 || at != n) return false;
    }
    snd::muted = flag_at(kMutedAt);
    snd::music_off = 1 - flag_at(kMusicAt);
    snd::effects_volume = effects;
    snd::music_volume = music;
    return true;
}

}  // namespace

void sound_settings_load() {
    snd::muted = 0;
    snd::music_off = 0;
    snd::effects_volume = kVolumeFull;
    snd::music_volume = kVolumeFull;
    // A stored text that is no settings text is kept by the host, moved
    // aside (the player is told the settings were reset); when the host
    // then puts the text saved before it in its place, that one is tried.
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        snd::settings_length = 0;
        const int32_t n = storage_load_service(kFolder, kKey, kSettings, kCapacity);
        if (n < 0 || n > kCapacity) return;
        if (settings_take(n)) return;
        snd::settings_length = 0;
        if (storage_reject_service(kFolder, kKey) != 2) return;
    }
}

int32_t sound_settings_save() {
    int32_t at = 0;
    write_label(&at, kFlags);
    snd::settings[kMutedAt] = static_cast<uint8_t>(snd::muted != 0 ? '1' : '0');
    snd::settings[kMusicAt] = static_cast<uint8_t>(snd::music_off != 0 ? '0' : '1');
    write_label(&at, kEffectsLabel);
    write_volume(&at, snd::effects_volume);
    write_label(&at, kMusicVolumeLabel);
    write_volume(&at, snd::music_volume);
    snd::settings_length = at;
    snd::settings_char_length = at;
    return storage_save_service(kFolder, kKey, kSettings, at);
}
