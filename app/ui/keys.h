// The keyboard as the guest sees it: the key lanes of this tick's frame
// record against those of the tick before, so that a key acts once when it
// goes down and a held key can act on every tick it stays down.
#pragma once

#include <cstdint>

// USB HID usage ids, which are SDL's scancodes and index app.frame.keys.
enum KeyScancode : int32_t {
    kKeyA = 4,
    kKeyB = 5,
    kKeyH = 11,
    kKeyM = 16,
    kKeyN = 17,
    kKeyEquals = 46,
    kKeyMinus = 45,
    kKeySpace = 44,
    kKeyF11 = 68,
    kKeyHome = 74,
    kKeyPageUp = 75,
    kKeyEnd = 77,
    kKeyPageDown = 78,
    kKeyRight = 79,
    kKeyLeft = 80,
    kKeyDown = 81,
    kKeyUp = 82,
    kKeyPadMinus = 86,
    kKeyPadPlus = 87,
    kKeyLeftCtrl = 224,
    kKeyLeftShift = 225,
    kKeyRightCtrl = 228,
    kKeyRightShift = 229,
};

// The key is down in this tick's record.
bool key_down(int32_t scancode);
// The key is down now and was up on the previous tick.
bool key_pressed(int32_t scancode);
bool ctrl_down();
// Remembers this tick's key lanes as the previous ones; the last thing the
// interface does in a tick.
void keys_remember();
