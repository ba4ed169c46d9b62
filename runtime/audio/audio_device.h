// The one audio device: the system's default playback device, followed by
// SDL when the default changes, with one stream bound to it whose callback
// runs the mixer. No device (no sound server, a headless machine, a device
// unplugged with none left) leaves the game silent with one log line until
// one appears; KELVRA_AUDIO=0 keeps it silent for good.
#pragma once

#include <SDL3/SDL_events.h>

#include <cstdint>

// Opens the device (loading the sounds the first time); false while there
// is none. The first call asks for it; later calls answer at once, except
// that without a device it is looked for again every kAudioRetryMs.
inline constexpr uint64_t kAudioRetryMs = 10000;
bool audio_device_open();
// Follows the devices that come and go: a playback device added while there
// is none is opened; the removal of the one playing closes it.
void audio_device_event(const SDL_Event& event);
void audio_device_close();
