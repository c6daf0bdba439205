#!/bin/sh
# Builds afterglow-run for 32-bit ARM Linux (soft-float, like the handheld)
# with cmake/toolchain-arm-linux-gnueabi.cmake, runs it under qemu-arm, and
# checks that it draws and sounds exactly as the native build does.
#
# arm_cross_test.sh SOURCE_DIR WORK_DIR NATIVE_RUNNER SYSTEM_ROM_IMAGE
# Exit 77 (skipped) when the cross compiler or qemu-arm is not installed.
set -eu
src=$1 work=$2 native=$3 rom=$4

for tool in arm-linux-gnueabi-g++ qemu-arm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool not found (apt-get install g++-arm-linux-gnueabi qemu-user)"
    exit 77
  fi
done

mkdir -p "$work"
set -- -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-arm-linux-gnueabi.cmake" \
  -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF -DAFTERGLOW_SYSTEM_ROM="$rom"
cmake "$@" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" --target afterglow-run -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

arm="$work/build/tools/runner/afterglow-run"
file_type=$(od -An -tx1 -j18 -N2 "$arm" | tr -d ' ')
if [ "$file_type" != "2800" ]; then  # e_machine 40: ARM
  echo "the cross build made no ARM program: e_machine $file_type"; exit 1
fi

# A few hundred frames with controls held, so the game reacts.
cat >"$work/keys.txt" <<'KEYS'
30 b1
31 none
60 right
120 left b4
180 none
KEYS
"$native" --frames 240 --input "$work/keys.txt" --hash >"$work/native.txt"
qemu-arm -L /usr/arm-linux-gnueabi "$arm" --frames 240 --input "$work/keys.txt" --hash >"$work/arm.txt"

if ! grep -q '^hash: screen=' "$work/native.txt"; then
  echo "the native runner printed no hash line:"; cat "$work/native.txt"; exit 1
fi
if ! cmp -s "$work/native.txt" "$work/arm.txt"; then
  echo "the ARM build differs from the native build:"
  diff "$work/native.txt" "$work/arm.txt" || true
  exit 1
fi
echo "ARM and native agree: $(grep '^hash:' "$work/arm.txt")"
