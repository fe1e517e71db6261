# 32-bit Windows, the architecture of the suite's host application.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ORVAN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
