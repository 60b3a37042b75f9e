# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix-thread flavour, so that
# std::thread works) and runs what it builds, tests included, under Wine.
#
#     cmake -S . -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVEL_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${QUORVEL_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${QUORVEL_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${QUORVEL_MINGW_TRIPLET}-windres REQUIRED)

# Headers, libraries and packages come from the Windows side only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry the C and C++ runtimes and winpthreads inside: nothing has to lie beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests and test discovery run through Wine, in a prefix of the build's own (made on first use)
# and without Wine's debugging chatter on standard error.
find_program(QUORVEL_WINE wine)
if(QUORVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all ${QUORVEL_WINE})
endif()
