// While an instance lives no further file can be opened in this process
// (EMFILE): the soft limit of open files is lowered to the lowest free
// descriptor. A failure that root cannot step around, unlike permissions.
#pragma once

#include <fcntl.h>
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
