# Builds the Windows program on Debian with mingw-w64 (packages g++-mingw-w64-x86-64-posix and
# mingw-w64). The posix flavour of the compiler is the one whose C++ library has std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(quern_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quern_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quern_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${quern_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${quern_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is whole in itself: none needs the compiler's DLLs beside it. No link time is
# stamped in it, so that two builds of the same sources are the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
