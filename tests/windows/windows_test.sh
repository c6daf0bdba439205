#!/bin/bash
# The Windows builds under wine: scripts/build-windows.sh --tests
# cross-builds the libretro core as a DLL, the runner, the assembler and the
# cartridge sealer as .exe files and a small libretro front end of our own
# (loader/libretro_load.cpp) with Debian's mingw-w64, and Debian's wine runs them:
#  - the front end loads the DLL and plays 1,000 frames of the long run's
#    input script: the runner's hash line, equal to the native runner's, and
#    a state taken halfway replays the same frames;
#  - the assembler and the sealer make the kit's hello cartridge with the
#    same bytes as the native ones, and the runner runs it and the built-in
#    ROM with the native runner's hashes;
#  - a state the Windows runner saves, the native runner loads and goes on
#    from exactly as a straight run.
#
# windows_test.sh SOURCE_DIR WORK_DIR NATIVE_BUILD_DIR SYSTEM_ROM_IMAGE
# Exit 77 (skipped) without mingw-w64 or wine.
set -u
src=$1 work=$2 native=$3 rom=$4
fail() { echo "FAIL: $*"; exit 1; }
for tool in x86_64-w64-mingw32-g++-posix wine; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool not found (apt-get install g++-mingw-w64-x86-64-posix wine)"; exit 77; }
done
run=$native/tools/runner/afterglow-run
asm=$native/tools/asm/afterglow-asm
cart=$native/tools/cart/afterglow-cart

mkdir -p "$work"
export WINEPREFIX="$work/wine" WINEDEBUG=-all
AFTERGLOW_WINDOWS_BUILD="$work/build" AFTERGLOW_SYSTEM_ROM="$rom" "$src/scripts/build-windows.sh" --tests \
  > "$work/build.log" 2>&1 || fail "scripts/build-windows.sh failed: $(tail -20 "$work/build.log")"
win=$work/build
for f in afterglow_libretro.dll afterglow-libretro-load.exe tools/runner/afterglow-run.exe tools/asm/afterglow-asm.exe \
         tools/cart/afterglow-cart.exe; do
  [ "$(head -c 2 "$win/$f" 2> /dev/null)" = MZ ] || fail "$f is not a Windows program"
done

# The Windows programs run in the work folder, with paths relative to it;
# their lines end in CR LF. One wine server for all of them (each program
# would otherwise start its own), stopped at the end.
cd "$work" || exit 1
# (wine's own helper processes outlive a program: they get no pipe of ours
# to hold open, only files.)
wineserver -p 30 < /dev/null > /dev/null 2>&1 || true
trap 'wineserver -k < /dev/null > /dev/null 2>&1 || true' EXIT
wrun() {
  local status=0
  wine "$@" < /dev/null > wine_out.txt 2>&1 || status=$?
  tr -d '\r' < wine_out.txt
  return $status
}
cp "$src/tests/runner/long_run_input.txt" input.txt
cp -r "$src/kit" kit

# The DLL in a libretro front end of our own.
frames=1000
"$run" --frames $frames --input input.txt --hash > native_dll.txt || fail "the native runner failed"
wrun build/afterglow-libretro-load.exe build/afterglow_libretro.dll input.txt $frames > dll.txt \
  || fail "the DLL's front end failed: $(cat dll.txt)"
grep -q "^$(cat native_dll.txt)\$" dll.txt || fail "the DLL's $frames frames differ: $(cat dll.txt); native: $(cat native_dll.txt)"
grep -q '^state: the same frames' dll.txt || fail "no state round trip in: $(cat dll.txt)"
echo "DLL: $(head -1 dll.txt), as the native runner; $(grep '^state:' dll.txt)"

# The assembler and the sealer on the kit's example.
"$asm" kit/examples/hello.asm -o hello_native.bin --origin 0 -I kit --listing hello_native.lst > /dev/null \
  || fail "the native assembler failed"
"$cart" hello_native.bin > /dev/null || fail "the native sealer failed"
wrun build/tools/asm/afterglow-asm.exe kit/examples/hello.asm -o hello.bin --origin 0 -I kit --listing hello.lst \
  > asm.txt || fail "afterglow-asm.exe failed: $(cat asm.txt)"
wrun build/tools/cart/afterglow-cart.exe hello.bin > cart.txt || fail "afterglow-cart.exe failed: $(cat cart.txt)"
# Sealing twice: the sealed file replaced in place, as on Linux.
wrun build/tools/cart/afterglow-cart.exe hello.bin > cart.txt || fail "afterglow-cart.exe failed the second time: $(cat cart.txt)"
cmp -s hello.bin hello_native.bin || fail "hello.bin from the Windows tools differs from the native one"
tr -d '\r' < hello.lst | cmp -s - hello_native.lst || fail "the Windows assembler's listing differs from the native one"
echo "hello.bin: $(stat -c %s hello.bin) bytes, the same as the native tools'"

# The runner: the built-in ROM with input, and the hello cartridge.
for args in "--frames 300 --input input.txt --hash" "--cart hello.bin --frames 200 --hash"; do
  # shellcheck disable=SC2086 # the options are separate words
  "$run" $args > native_run.txt || fail "the native runner failed on $args"
  # shellcheck disable=SC2086
  wrun build/tools/runner/afterglow-run.exe $args > run.txt || fail "afterglow-run.exe $args failed: $(cat run.txt)"
  cmp -s run.txt native_run.txt || fail "afterglow-run.exe $args: $(cat run.txt); native: $(cat native_run.txt)"
  echo "afterglow-run.exe $args: $(grep '^hash:' run.txt), as the native runner"
done

# A state saved on Windows goes on on Linux as a straight run does.
wrun build/tools/runner/afterglow-run.exe --frames 150 --input input.txt --save-state at150.state > save.txt \
  || fail "afterglow-run.exe --save-state failed: $(cat save.txt)"
"$run" --frames 150 --input input.txt --hash --load-state at150.state > from_state.txt 2>&1 \
  || fail "the native runner refused the Windows state: $(cat from_state.txt)"
"$run" --frames 300 --input input.txt --hash --hash-after 150 > straight.txt || fail "the native runner failed"
grep '^hash:' from_state.txt > from_state_hash.txt
grep '^hash:' straight.txt > straight_hash.txt
[ -s straight_hash.txt ] || fail "the native runner printed no hash: $(cat straight.txt)"
cmp -s from_state_hash.txt straight_hash.txt \
  || fail "frames 151-300 from the Windows state: $(cat from_state.txt); straight: $(cat straight_hash.txt)"
echo "frames 151-300 from a state saved on Windows, natively: $(cat from_state_hash.txt), as a straight run"
echo "PASS"
