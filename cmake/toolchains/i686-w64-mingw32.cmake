# Cross builds for 32-bit Windows console programs with Debian's MinGW-w64
# compiler (package g++-mingw-w64-i686), run through Wine when tested.
#
#   cmake --preset windows      (cmake/presets/windows.json)
#
# The POSIX thread model is used: the win32 model's libstdc++ lacks
# std::mutex and std::thread, which GoogleTest needs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# Everything (libgcc, libstdc++, winpthread) linked in, so the programs run
# under Wine, or on Windows, without any MinGW DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# CTest, gtest_discover_tests and add_test(COMMAND <target>) run the
# programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Headers, libraries and CMake packages for the target come from the cross
# compiler's tree and from the prefixes in CMAKE_PREFIX_PATH (GoogleTest
# built for the target), never from the host's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
