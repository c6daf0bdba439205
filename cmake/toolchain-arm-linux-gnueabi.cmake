# Cross build for 32-bit ARM Linux, soft-float, like the handheld: Debian's
# g++-arm-linux-gnueabi. The build's own tools are built for the target too
# and run under qemu-arm where a build step calls them by target name (the
# ROM embedder). The system ROM image is best taken from a native build,
# which has assembled it already:
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabi.cmake \
#         -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF \
#         -DAFTERGLOW_SYSTEM_ROM=build/generated/system_rom.bin
#   cmake --build build-arm --target afterglow_core afterglow-run
#   qemu-arm -L /usr/arm-linux-gnueabi build-arm/tools/runner/afterglow-run --frames 100 --hash
#
# Only the core and the runner are meant for this build; the desktop program
# needs SDL2 for the target and the tests need GoogleTest for it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(AFTERGLOW_ARM_TRIPLE arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${AFTERGLOW_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${AFTERGLOW_ARM_TRIPLE}-g++)

# The handheld's ARMv5TE-class core without a floating-point unit.
set(CMAKE_C_FLAGS_INIT "-mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mfloat-abi=soft")

set(CMAKE_FIND_ROOT_PATH /usr/${AFTERGLOW_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(AFTERGLOW_QEMU_ARM qemu-arm)
if(AFTERGLOW_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${AFTERGLOW_QEMU_ARM} -L /usr/${AFTERGLOW_ARM_TRIPLE})
endif()
