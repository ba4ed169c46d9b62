// While an instance lives no further file can be opened in this process
// (EMFILE). On POSIX the soft limit of open files is lowered to the lowest
// free descriptor; the Windows C runtime's descriptor table has a fixed size,
// so it is filled with descriptors of NUL instead. A failure that an
// administrator cannot step around, unlike permissions.
#pragma once

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>

#include <vector>

class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        for (int fd; (fd = _open("NUL", _O_RDONLY)) >= 0;) held_.push_back(fd);
    }
    ~NoFreeDescriptors() {
        for (int fd : held_) _close(fd);
    }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    std::vector<int> held_;
};
#else
#include <sys/resource.h>
#include <unistd.h>

class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &old_);
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowest);
        const rlimit none{static_cast<rlim_t>(lowest), old_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &old_); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit old_{};
};
#endif
