# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64,
# its POSIX-threads flavour for std::thread): the libretro core as a DLL
# (afterglow_libretro.dll) and the runner, assembler and cartridge sealer as
# .exe files, all linked statically against the compiler's run-time so that
# they need no DLL beside them. The build's own tools are built for Windows
# too and run under Debian's wine where a build step calls them by target
# name (the ROM embedder); the system ROM image comes from a native build:
#
#   scripts/build-windows.sh     # does all of it, into build-windows/
#
# libretro.h is taken from Debian's retroarch-dev (a plain header). There is
# no SDL2, libpng or libedit for this target in Debian: no desktop program,
# no PNG screenshots, a debugger that reads plain lines.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(AFTERGLOW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${AFTERGLOW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${AFTERGLOW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${AFTERGLOW_MINGW_TRIPLE}-windres)

# mingw-w64's time.h offers the POSIX localtime_r only when asked.
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS=200112L")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${AFTERGLOW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(AFTERGLOW_WINE wine)
if(AFTERGLOW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${AFTERGLOW_WINE})
endif()
