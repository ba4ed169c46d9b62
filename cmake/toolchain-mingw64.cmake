# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix-threads variant, g++-mingw-w64-x86-64-posix). SDL3, SDL3_image, cJSON
# and GoogleTest for Windows come from the prefix tools/setup.sh builds them
# into (KELVRA_WINDOWS_DEPS_PREFIX in .local/deps.cmake, or given with -D).
# Built programs run under wine64 (tools/wine_env.sh finds it). The C and C++
# runtimes are linked statically, so a program needs only the SDL DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT KELVRA_WINDOWS_DEPS_PREFIX)
  include(${CMAKE_CURRENT_LIST_DIR}/../.local/deps.cmake OPTIONAL)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(KELVRA_WINDOWS_DEPS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELVRA_WINDOWS_DEPS_PREFIX})
  # Header-only libraries (stb, linked there from Debian's libstb-dev) and
  # cJSON's header are found in the prefix like the system headers.
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${KELVRA_WINDOWS_DEPS_PREFIX}/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${KELVRA_WINDOWS_DEPS_PREFIX}/include)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: no mingw DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
