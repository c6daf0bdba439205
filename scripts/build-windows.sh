#!/bin/bash
# Cross-builds for 64-bit Windows with Debian's mingw-w64 into build-windows/:
# the libretro core (afterglow_libretro.dll, for RetroArch on Windows) and
# the headless runner, the assembler and the cartridge sealer
# (afterglow-run.exe, afterglow-asm.exe, afterglow-cart.exe). They need no
# DLL beside them. The system ROM image comes from a native build (build/,
# made first if need be); libretro.h from Debian's retroarch-dev.
#   apt-get install g++-mingw-w64-x86-64-posix retroarch-dev wine   # or: scripts/install-deps.sh --test
#   scripts/build-windows.sh
# With --tests it also builds the test loader (afterglow-libretro-load.exe)
# that the Windows tests run under wine (ctest -L windows in build/).
set -euo pipefail
tests=0
for arg in "$@"; do
  case $arg in
    --tests) tests=1 ;;
    *) echo "build-windows: unknown option $arg (only --tests)" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
out=${AFTERGLOW_WINDOWS_BUILD:-build-windows}
native=${AFTERGLOW_NATIVE_BUILD:-build}
jobs=$(nproc)

command -v x86_64-w64-mingw32-g++-posix > /dev/null \
  || { echo "build-windows: x86_64-w64-mingw32-g++-posix not found: apt-get install g++-mingw-w64-x86-64-posix" >&2; exit 1; }
[ -f /usr/include/libretro-common/libretro.h ] \
  || { echo "build-windows: libretro.h not found: apt-get install retroarch-dev" >&2; exit 1; }
command -v wine > /dev/null || { echo "build-windows: wine not found (the build runs its ROM embedder under it): apt-get install wine" >&2; exit 1; }

launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The system ROM from the native build's assembler (or your own image, as
# AFTERGLOW_SYSTEM_ROM=FILE does for the other builds).
rom=${AFTERGLOW_SYSTEM_ROM:-}
if [ -z "$rom" ]; then
  rom=$native/generated/system_rom.bin
  if [ ! -f "$rom" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" > /dev/null
    cmake --build "$native" -j"$jobs" --target afterglow_core > /dev/null
  fi
fi
rom=$(realpath "$rom")

# wine keeps its Windows folder under WINEPREFIX: one of the build's own,
# made on the first run, quietly.
export WINEPREFIX=${WINEPREFIX:-$PWD/$out/wine}
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$out"
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF -DAFTERGLOW_SYSTEM_ROM="$rom" \
  -DLIBRETRO_INCLUDE_DIR=/usr/include/libretro-common -DAFTERGLOW_WINDOWS_TESTS=$tests "${launcher[@]}" > /dev/null
targets=(afterglow_libretro afterglow-run afterglow-asm afterglow-cart)
if [ "$tests" = 1 ]; then targets+=(afterglow-libretro-load); fi
cmake --build "$out" -j"$jobs" --target "${targets[@]}"
echo "build-windows: $out/afterglow_libretro.dll $out/tools/runner/afterglow-run.exe" \
  "$out/tools/asm/afterglow-asm.exe $out/tools/cart/afterglow-cart.exe"
