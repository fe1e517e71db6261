# Shared by the MinGW-w64 toolchain files: each sets ORVAN_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 7)

# The posix thread model: the win32 one of GCC 12 has no std::thread, std::mutex or condition variables,
# which both Qt and the engine use.
set(CMAKE_C_COMPILER ${ORVAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVAN_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ORVAN_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVAN_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and the prefixes named in CMAKE_PREFIX_PATH (the
# cross-built Qt, SQLite and libsodium), which are roots of their own so that they are searched as they
# stand; programs run on the build machine come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVAN_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under Wine: ctest goes through it. 64-bit programs through Wine's 64-bit
# loader itself, which runs where the 32-bit one cannot (a kernel without 32-bit programs).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "AMD64")
    find_program(ORVAN_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
endif()
find_program(ORVAN_WINE wine)
if(ORVAN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVAN_WINE})
endif()
