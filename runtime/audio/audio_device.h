// The one audio device: opened once, after the first frame is out, with a
// stream for each voice, continuous sound and the tune bound to it. No
// device (no sound server, a headless machine, KELVRA_AUDIO=0) leaves the
// game silent with one log line.
#pragma once

// Opens the device and loads the sounds; false (and silence) when there is
// no device. Asked once per run; later calls return the first answer.
bool audio_device_open();
void audio_device_close();
