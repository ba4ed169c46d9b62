# Cross build for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu); the target's libraries (OpenSSL, cJSON) come from the
# i386 multiarch packages. Configure with -DKELVRA_HEADLESS_ONLY=ON. Built
# programs run natively on an x86-64 kernel, or under qemu-i386 -L
# /usr/i686-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config (FindOpenSSL asks it first) must answer for the target.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
