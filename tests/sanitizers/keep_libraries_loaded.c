/* Preloaded into the sanitizer build's test runs: dlclose does nothing, so
 * that libraries loaded at run time (the GL, EGL and X11 drivers SDL opens
 * and closes again) stay loaded until the process ends. LeakSanitizer then
 * sees the memory their globals still point to as reachable, and can name
 * the library of anything it does report, which a suppression file needs:
 * a library already unloaded shows as "<unknown module>". */
#include <stddef.h>

int dlclose(void *handle) {
    (void)handle;
    return 0;
}
