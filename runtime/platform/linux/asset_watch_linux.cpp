// The asset watcher's notification on Linux: inotify on every folder of the
// tree (inotify watches one folder at a time) and an eventfd to stop.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <ftw.h>

#include "asset_watch.h"

namespace {

// One save can raise several of these events, so a single edit may wake the watcher more than
// once.
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;

// nftw passes no user pointer: the descriptor being filled, for the walk only.
thread_local int t_walk_fd = -1;

int add_directory(const char* path, const struct stat*, int type, struct FTW*) {
    // A folder that cannot be watched does not end the walk; a nonzero return would.
    if (type == FTW_D) inotify_add_watch(t_walk_fd, path, kWatchMask);
    return 0;
}

}  // namespace

bool asset_watch_open(AssetWatchHandles* w, const char* root) {
    const int notification = inotify_init1(IN_CLOEXEC);
    const int stop = eventfd(0, EFD_CLOEXEC);
    // Both are stored before the check so that asset_watch_close can release whichever one was
    // opened.
    w->notification = notification;
    w->stop = stop;
    t_walk_fd = notification;
    // At most 16 folders are held open during the walk, and FTW_PHYS keeps it from following
    // links.
    const bool walked = notification >= 0 && nftw(root, add_directory, 16, FTW_PHYS) == 0;
    t_walk_fd = -1;
    if (notification < 0 || stop < 0 || !walked) {
        asset_watch_close(w);
        return false;
    }
    return true;
}

AssetWatchWake asset_watch_wait(intptr_t notification_handle, intptr_t stop) {
    const int notification = static_cast<int>(notification_handle);
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{notification, POLLIN, 0}, {static_cast<int>(stop), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return AssetWatchWake::kStopped;
        }
        // The stop is tested first, so it wins over a change that is pending too.
        if (fds[1].revents & POLLIN) return AssetWatchWake::kStopped;
        // The events themselves are discarded; reading takes them off the queue. The watches stay
        // armed, so kChangedLast is not needed here.
        if ((fds[0].revents & POLLIN) && read(notification, buffer, sizeof buffer) > 0) return AssetWatchWake::kChanged;
    }
}

// The wait does not read the eventfd, so a stop given before poll begins is still seen.
bool asset_watch_signal_stop(const AssetWatchHandles* w) {
    const uint64_t one = 1;
    return write(static_cast<int>(w->stop), &one, sizeof one) == sizeof one;
}

void asset_watch_close(AssetWatchHandles* w) {
    if (w->notification >= 0) close(static_cast<int>(w->notification));
    if (w->stop >= 0) close(static_cast<int>(w->stop));
    // Back to -1, so a second close does nothing.
    w->notification = w->stop = -1;
}
