# Cross-build for 64-bit Windows with the mingw-w64 toolchain (Debian: g++-mingw-w64-x86-64).
# The result, vexor.exe, is linked statically (see CMakeLists.txt) and needs only system DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXOR_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: GoogleTest, built for the unit tests, needs std::mutex, which the
# win32 model's standard library lacks. The program itself starts no thread; -static links the
# thread library into it.
set(CMAKE_C_COMPILER ${VEXOR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXOR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VEXOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets CMake run the cross-built programs (try_run, tests) when wine is installed.
find_program(VEXOR_WINE wine)
if(VEXOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXOR_WINE})
endif()
