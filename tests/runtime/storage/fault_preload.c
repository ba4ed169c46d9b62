/* Faults where the system answers the game, for tests: a library preloaded
 * into the game (LD_PRELOAD) that makes chosen file calls on one file name
 * fail, a given number of times or always. The calls the platform layer
 * makes to read and move a stored text are covered:
 *   KELVRA_FAULT_NAME   the file's name (its last path component), e.g.
 *                       "tower.ascii"; without it nothing fails
 *   KELVRA_FAULT_OPEN   "ERRNO:COUNT": open and openat of the file fail
 *   KELVRA_FAULT_READ   "ERRNO:COUNT": pread and read of a descriptor
 *                       opened on the file fail
 *   KELVRA_FAULT_MOVE   "ERRNO:COUNT": renameat2, rename and link from the
 *                       file fail
 * ERRNO is a name (EIO, EACCES, EMFILE, ENFILE, ENOMEM, EINTR, EAGAIN,
 * EROFS, EPERM); COUNT is how many calls fail, -1 for every one. Each
 * failure is written to standard error as "fault: CALL NAME ERRNO".
 * A name ending in "*" names every file whose name begins with the rest
 * ("tower.ascii.tmp*": the temporary files of a write).
 *
 * A slow or held disk, for every fsync and fdatasync of the process (read
 * at each call, so a test may change them as it goes):
 *   KELVRA_FAULT_FSYNC_SLEEP_MS  each call first sleeps this long (and
 *                                says so: "fault: CALL slowed N ms")
 *   KELVRA_FAULT_FSYNC_GATE      a path: while no file is there, each call
 *                                waits for one (at most 60 s). A waiting
 *                                call first makes "<path>.held"; a call
 *                                that went through makes "<path>.passed".
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

struct fault {
    const char* variable;
    int error;
    int left; /* -1: always */
    int parsed;
};

static struct fault open_fault = {"KELVRA_FAULT_OPEN", 0, 0, 0};
static struct fault read_fault = {"KELVRA_FAULT_READ", 0, 0, 0};
static struct fault move_fault = {"KELVRA_FAULT_MOVE", 0, 0, 0};
/* Descriptors opened on the file (small numbers only). */
static unsigned char faulty_fd[1024];

static int error_named(const char* name) {
    static const struct {
        const char* name;
        int value;
    } names[] = {{"EIO", EIO},       {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
                 {"ENOMEM", ENOMEM}, {"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"EROFS", EROFS},
                 {"EPERM", EPERM}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(names[i].name, name) == 0) return names[i].value;
    }
    return EIO;
}

static const char* name_of_error(int error) {
    switch (error) {
        case EIO: return "EIO";
        case EACCES: return "EACCES";
        case EMFILE: return "EMFILE";
        case ENFILE: return "ENFILE";
        case ENOMEM: return "ENOMEM";
        case EINTR: return "EINTR";
        case EAGAIN: return "EAGAIN";
        case EROFS: return "EROFS";
        case EPERM: return "EPERM";
        default: return "E?";
    }
}

static int names_the_file(const char* path) {
    const char* name = getenv("KELVRA_FAULT_NAME");
    if (name == NULL || name[0] == '\0' || path == NULL) return 0;
    const char* last = strrchr(path, '/');
    const char* base = last != NULL ? last + 1 : path;
    const size_t length = strlen(name);
    if (name[length - 1] == '*') return strncmp(base, name, length - 1) == 0;
    return strcmp(base, name) == 0;
}

/* Whether this call fails; sets errno when it does. */
static int fails(struct fault* f, const char* call) {
    if (!f->parsed) {
        f->parsed = 1;
        const char* value = getenv(f->variable);
        char name[32];
        int count = 0;
        if (value != NULL && sscanf(value, "%31[A-Z]:%d", name, &count) == 2) {
            f->error = error_named(name);
            f->left = count;
        }
    }
    if (f->error == 0 || f->left == 0) return 0;
    if (f->left > 0) --f->left;
    fprintf(stderr, "fault: %s %s %s\n", call, getenv("KELVRA_FAULT_NAME"), name_of_error(f->error));
    errno = f->error;
    return 1;
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

static int opened(int fd, const char* path) {
    if (fd >= 0 && fd < (int)sizeof faulty_fd) faulty_fd[fd] = (unsigned char)names_the_file(path);
    return fd;
}

static int open_with(const char* symbol, int dir, const char* path, int flags, mode_t mode, int at) {
    if (names_the_file(path) && fails(&open_fault, symbol)) return -1;
    int fd;
    if (at) {
        fd = NEXT(int (*)(int, const char*, int, ...), symbol)(dir, path, flags, mode);
    } else {
        fd = NEXT(int (*)(const char*, int, ...), symbol)(path, flags, mode);
    }
    return opened(fd, path);
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("open", 0, path, flags, mode, 0);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("open64", 0, path, flags, mode, 0);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("openat", dir, path, flags, mode, 1);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("openat64", dir, path, flags, mode, 1);
}

int close(int fd) {
    if (fd >= 0 && fd < (int)sizeof faulty_fd) faulty_fd[fd] = 0;
    return NEXT(int (*)(int), "close")(fd);
}

static int faulty(int fd) { return fd >= 0 && fd < (int)sizeof faulty_fd && faulty_fd[fd]; }

ssize_t pread(int fd, void* data, size_t length, off_t offset) {
    if (faulty(fd) && fails(&read_fault, "pread")) return -1;
    return NEXT(ssize_t (*)(int, void*, size_t, off_t), "pread")(fd, data, length, offset);
}

ssize_t pread64(int fd, void* data, size_t length, off_t offset) {
    if (faulty(fd) && fails(&read_fault, "pread64")) return -1;
    return NEXT(ssize_t (*)(int, void*, size_t, off_t), "pread64")(fd, data, length, offset);
}

ssize_t read(int fd, void* data, size_t length) {
    if (faulty(fd) && fails(&read_fault, "read")) return -1;
    return NEXT(ssize_t (*)(int, void*, size_t), "read")(fd, data, length);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    if (names_the_file(from) && fails(&move_fault, "renameat2")) return -1;
    return NEXT(int (*)(int, const char*, int, const char*, unsigned int), "renameat2")(from_dir, from, to_dir, to,
                                                                                        flags);
}

int rename(const char* from, const char* to) {
    if (names_the_file(from) && fails(&move_fault, "rename")) return -1;
    return NEXT(int (*)(const char*, const char*), "rename")(from, to);
}

int link(const char* from, const char* to) {
    if (names_the_file(from) && fails(&move_fault, "link")) return -1;
    return NEXT(int (*)(const char*, const char*), "link")(from, to);
}

#define NEXT_OPEN NEXT(int (*)(const char*, int, ...), "open")

static void sleep_ms(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

static int exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

/* Makes an empty file at path + suffix (through the real open). */
static void mark(const char* path, const char* suffix) {
    char marker[4096];
    if (snprintf(marker, sizeof marker, "%s%s", path, suffix) >= (int)sizeof marker) return;
    const int fd = NEXT_OPEN(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) NEXT(int (*)(int), "close")(fd);
}

/* The slow or held disk before a sync. */
static void before_sync(const char* call) {
    const int saved = errno;
    const char* sleep_value = getenv("KELVRA_FAULT_FSYNC_SLEEP_MS");
    if (sleep_value != NULL && atol(sleep_value) > 0) {
        fprintf(stderr, "fault: %s slowed %ld ms\n", call, atol(sleep_value));
        sleep_ms(atol(sleep_value));
    }
    const char* gate = getenv("KELVRA_FAULT_FSYNC_GATE");
    if (gate != NULL && gate[0] != '\0') {
        if (!exists(gate)) {
            fprintf(stderr, "fault: %s held\n", call);
            mark(gate, ".held");
            for (int waited = 0; waited < 60000 && !exists(gate); waited += 2) sleep_ms(2);
        }
        mark(gate, ".passed");
    }
    errno = saved;
}

int fsync(int fd) {
    before_sync("fsync");
    return NEXT(int (*)(int), "fsync")(fd);
}

int fdatasync(int fd) {
    before_sync("fdatasync");
    return NEXT(int (*)(int), "fdatasync")(fd);
}
