// Screen places of the hit areas anchored in the world: the sign of each
// room and the refill button of an empty toy. The scene draws them and the
// interface's input pass tests the pointer against the same rectangles.
#pragma once

#include <cstdint>

#include "ui/camera.h"
#include "ui/ui_kit.h"

// Room r's sign, centred on the tower and kept below the top bar while the
// room is scrolled partly under it.
UiRect sign_rect(int32_t room);
// The sign is at least partly on the canvas.
int32_t sign_on_screen(int32_t room);
// Centre of toy t's refill button, up and to the right of the toy.
ScreenPoint refill_centre(int32_t toy);
