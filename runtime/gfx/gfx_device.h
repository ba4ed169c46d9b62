// Device loss and restore: the renderer state, its two resource
// generations, the events that change them, the loading screen shown while
// textures are gone, and the restore pass that rebuilds every sprite and
// font texture at frame start until it succeeds.
#pragma once

#include <cstdint>

// Renderer states.
inline constexpr int32_t kRendererNone = 0;
inline constexpr int32_t kRendererReady = 1;
inline constexpr int32_t kRendererBackground = 2;
inline constexpr int32_t kRendererRestoreNeeded = 3;
inline constexpr int32_t kRendererRestoring = 4;
inline constexpr int32_t kRendererRestoreFailed = 5;

// Why the state last changed.
inline constexpr int32_t kReasonNone = 0;
inline constexpr int32_t kReasonSurfaceChanged = 1;
inline constexpr int32_t kReasonTargetsReset = 2;
inline constexpr int32_t kReasonDeviceReset = 3;
inline constexpr int32_t kReasonBackground = 4;
inline constexpr int32_t kReasonForeground = 5;

// The log name of a reason: "none", "surface_changed", "targets_reset",
// "device_reset", "background", "foreground"; "none" for any other code.
const char* gfx_reason_name(int32_t reason);

// SDL_EVENT_RENDER_TARGETS_RESET, SDL_EVENT_RENDER_DEVICE_RESET,
// SDL_EVENT_WILL_ENTER_BACKGROUND and SDL_EVENT_DID_ENTER_FOREGROUND; other
// events are ignored.
void gfx_renderer_event(uint32_t event_type);

// Destroys every page texture and every font atlas, forgets the fallback
// sprite, marks every sprite for preparation and every font for a rebake,
// and marks the renderer not usable.
void gfx_invalidate_resources();

// Draws and presents the loading screen (nothing without a window and
// renderer). A failed presentation sets "Loading presentation failed: %s".
void gfx_show_loading_screen();

// The restore step of every frame start: 1 when the renderer is usable.
int32_t gfx_restore_resources();
