#!/bin/bash
# Installs the build into a staging folder with DESTDIR and checks what a
# desktop needs: the programs, a desktop entry that starts afterglow
# with a file and names the icon, the icon itself as an SVG, the kit and
# the games on cartridges.
set -u
cmake=$1
build=$2
stage=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$stage"
DESTDIR="$stage" "$cmake" --install "$build" --prefix /opt/afterglow > "$stage.log" 2>&1 || fail "install failed: $(cat "$stage.log")"
root="$stage/opt/afterglow"
for program in afterglow afterglow-run afterglow-asm afterglow-cart; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done
"$root/bin/afterglow" --version | grep -q '^afterglow [0-9]' || fail "the installed afterglow does not run"
"$root/bin/afterglow-run" --frames 3 --hash | grep -q '^hash: ' || fail "the installed afterglow-run does not run"
entry="$root/share/applications/afterglow.desktop"
[ -f "$entry" ] || fail "no desktop entry"
grep -q '^Exec=afterglow %f$' "$entry" || fail "the desktop entry does not start afterglow with a file"
grep -q '^Icon=afterglow$' "$entry" || fail "the desktop entry names no icon"
grep -q '^Type=Application$' "$entry" || fail "the desktop entry is no application"
icon="$root/share/icons/hicolor/scalable/apps/afterglow.svg"
[ -f "$icon" ] || fail "no icon"
grep -q '<svg' "$icon" || fail "the icon is not an SVG"
kit="$root/share/afterglow/kit"
[ -f "$kit/afterglow.inc" ] || fail "the kit's include file is not installed"
[ -f "$root/share/afterglow/cmake/Cartridge.cmake" ] || fail "the kit's CMake function is not installed"
"$root/bin/afterglow-asm" "$kit/examples/hello.asm" -o "$stage/hello.bin" --origin 0 -I "$kit" \
  || fail "the installed example does not assemble with the installed include file"
"$root/bin/afterglow-cart" "$stage/hello.bin" || fail "the installed afterglow-cart does not seal the example"
cmp -s "$stage/hello.bin" "$root/share/afterglow/cartridges/hello.bin" || fail "the installed hello.bin is not the example built"
cart="$root/share/afterglow/cartridges/needle.bin"
[ -f "$cart" ] || fail "no NEEDLE RUN cartridge in share/afterglow/cartridges"
cmp -s "$cart" "$build/cartridges/needle.bin" || fail "the installed cartridge is not the one the build made"
# The libretro core, when this build has one, in the library folder's
# libretro/, and its info file in share/libretro/info/, where RetroArch
# reads core descriptions.
if [ -f "$build/afterglow_libretro.so" ]; then
  core=$(find "$root" -name afterglow_libretro.so -path '*/libretro/*' | head -1)
  [ -n "$core" ] || fail "the libretro core is not installed in a libretro folder"
  grep -q '^savestate = "true"$' "$root/share/libretro/info/afterglow_libretro.info" 2>/dev/null \
    || fail "no core info file in share/libretro/info"
fi
echo "install test passed: $(find "$root" -type f | wc -l) files under $root"
