# Cross-compiling for 64-bit Windows with mingw-w64 (Debian:
# g++-mingw-w64-x86-64-posix). The top-level CMakeLists.txt links every MinGW program
# statically and picks mingw-w64's own printf.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
# The compilers of mingw-w64's posix thread model (Debian:
# g++-mingw-w64-x86-64-posix): only they have std::thread and std::mutex,
# which the converter decodes with. The unsuffixed names may be either model
# (update-alternatives picks win32 first), so they are not taken. The static
# link below takes winpthread in as well.
find_program(CMAKE_C_COMPILER NAMES ${MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Libraries found for the target (zlib, for the stand-in tools) are linked in
# statically too: Debian's libz-mingw-w64-dev ships both libz.a and an import
# library.
set(ZLIB_USE_STATIC_LIBS ON)
