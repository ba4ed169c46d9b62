#include "game/sound_settings.h"

#include "state_slots.h"

namespace {

namespace snd = app::sound;

constexpr uint32_t kFolder = kelvra::text("tobrel_tower");
constexpr uint32_t kKey = kelvra::text("sound");
constexpr uint32_t kSettings = name_hash("app.sound.settings");
constexpr int32_t kCapacity = 16;
// "muted=M music=N": the two flags sit at fixed places.
constexpr char kForm[] = "muted=0 music=1";
constexpr int32_t kFormLength = 15;
constexpr int32_t kMutedAt = 6;
constexpr int32_t kMusicAt = 14;

int32_t flag_at(int32_t at) {
    const int32_t c = snd::settings[at];
    return c == '0' ? 0 : c == '1' ? 1 : -1;
}

// The stored text is valid when it has the form's length, its bytes outside
// the two flags, and flags of 0 or 1.
bool settings_valid() {
    if (snd::settings_length != kFormLength) return false;
    for (int32_t i = 0; i < kFormLength; ++i) {
        if (i == kMutedAt || i == kMusicAt) {
            if (flag_at(i) < 0) return false;
        } else if (snd::settings[i] != static_cast<uint8_t>(kForm[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void sound_settings_load() {
    snd::muted = 0;
    snd::music_off = 0;
    snd::settings_length = 0;
    const int32_t n = storage_load_service(kFolder, kKey, kSettings, kCapacity);
    if (n < 0 || n > kCapacity) return;
    snd::settings_length = n;
    if (!settings_valid()) return;
    snd::muted = flag_at(kMutedAt);
    snd::music_off = 1 - flag_at(kMusicAt);
}

int32_t sound_settings_save() {
    for (int32_t i = 0; i < kFormLength; ++i) snd::settings[i] = static_cast<uint8_t>(kForm[i]);
    snd::settings[kMutedAt] = static_cast<uint8_t>(snd::muted != 0 ? '1' : '0');
    snd::settings[kMusicAt] = static_cast<uint8_t>(snd::music_off != 0 ? '0' : '1');
    snd::settings_length = kFormLength;
    snd::settings_char_length = kFormLength;
    return storage_save_service(kFolder, kKey, kSettings, kFormLength);
}
