// The guest's sprite request, answered the same way by the windowed host and
// the headless verifier: load the sprite named by a text, write its handle
// and logical size into the guest's object (a collection element or a scalar
// family), and release the sprite the object named before.
#pragma once

#include <cstdint>

using SpriteLoadFn = int32_t (*)(const char* path, int32_t logical_width, int32_t logical_height);
using SpriteReleaseFn = void (*)(int32_t handle);

// 1 when the object now names the loaded sprite, 0 when nothing changed.
int32_t sprite_request_apply(uint32_t object_key, int32_t index, int32_t count, uint32_t path_key, int32_t width,
                             int32_t height, SpriteLoadFn load, SpriteReleaseFn release);
