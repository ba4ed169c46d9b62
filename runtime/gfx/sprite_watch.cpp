// The development asset watcher: a thread (asset_watch.h, one per platform)
// waits for any change below the asset root and raises a flag; the main
// thread takes the flag at frame start and prepares changed sprites again.
#include <SDL3/SDL.h>

#include <atomic>

#include "atlas_pages.h"
#include "gfx_context.h"
#include "sprite_table.h"
#include "file_system.h"

namespace {

GfxWatchState& W() { return gfx_ctx().watch; }

bool switch_on(const char* name) {
    const char* v = SDL_getenv(name);
    return v != nullptr && v[0] == '1';
}

void reload_if_changed(SpriteRecord& r, int32_t handle, void*) {
    if (r.path == nullptr) return;
    FsInfo info;
    if (!fs_info(r.path, &info) || info.modified_seconds <= r.modification_time) return;
    if (!gfx_prepare_sprite(r, handle)) SDL_Log("gfx_watch: reload failed for %s", r.path);
}

}  // namespace

void gfx_watch_start(const char* asset_root) {
    if (W().handles.thread.joinable() || asset_root == nullptr) return;
    const char* watch = SDL_getenv("KELVRA_GFX_WATCH_ASSETS");
    const bool on = (watch != nullptr && watch[0] != '\0') ? watch[0] == '1' : switch_on("KELVRA_DEV");
    if (!on) return;
    asset_watch_begin(&W().handles, asset_root, &W().changed);  // a failure leaves watching off
}

void gfx_watch_stop() {
    asset_watch_end(&W().handles);
    W().changed.store(false);
}

void gfx_watch() {
    if (!W().changed.exchange(false)) return;
    gfx_for_each_sprite(reload_if_changed, nullptr);
}
