// The development asset watcher: a thread that waits on inotify for any
// change below the asset root and raises a flag; the main thread takes the
// flag at frame start and prepares changed sprites again.
#include <SDL3/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ftw.h>
#include <thread>

#include "atlas_pages.h"
#include "gfx_context.h"
#include "sprite_table.h"

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                IN_ATTRIB | IN_ONLYDIR;

GfxWatchState& W() { return gfx_ctx().watch; }

int add_directory(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_D) inotify_add_watch(W().inotify, path, kWatchMask & ~IN_ONLYDIR);
    return 0;
}

void watch_loop() {
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{W().inotify, POLLIN, 0}, {W().stop, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) return;
        if (fds[0].revents & POLLIN) {
            if (read(W().inotify, buffer, sizeof buffer) > 0) W().changed.store(true);
        }
    }
}

bool switch_on(const char* name) {
    const char* v = SDL_getenv(name);
    return v != nullptr && v[0] == '1';
}

void close_handles() {
    if (W().inotify >= 0) close(W().inotify);
    if (W().stop >= 0) close(W().stop);
    W().inotify = W().stop = -1;
}

void reload_if_changed(SpriteRecord& r, int32_t handle, void*) {
    if (r.path == nullptr) return;
    struct stat info {};
    if (stat(r.path, &info) != 0 || static_cast<int64_t>(info.st_mtime) <= r.modification_time) return;
    if (!gfx_prepare_sprite(r, handle)) SDL_Log("gfx_watch: reload failed for %s", r.path);
}

}  // namespace

void gfx_watch_start(const char* asset_root) {
    if (W().thread.joinable() || asset_root == nullptr) return;
    const char* watch = SDL_getenv("KELVRA_GFX_WATCH_ASSETS");
    const bool on = (watch != nullptr && watch[0] != '\0') ? watch[0] == '1' : switch_on("KELVRA_DEV");
    if (!on) return;
    W().inotify = inotify_init1(IN_CLOEXEC);
    W().stop = eventfd(0, EFD_CLOEXEC);
    if (W().inotify < 0 || W().stop < 0 || nftw(asset_root, add_directory, 16, FTW_PHYS) != 0) {
        close_handles();
        return;
    }
    try {
        W().thread = std::thread(watch_loop);
    } catch (...) {
        close_handles();
    }
}

void gfx_watch_stop() {
    if (W().thread.joinable()) {
        const uint64_t one = 1;
        if (write(W().stop, &one, sizeof one) == sizeof one) W().thread.join();
        else W().thread.detach();
    }
    close_handles();
    W().changed.store(false);
}

void gfx_watch() {
    if (!W().changed.exchange(false)) return;
    gfx_for_each_sprite(reload_if_changed, nullptr);
}
