#!/bin/bash
# The Debian package as a user gets it: scripts/build-deb.sh makes it in a
# scratch build, `dpkg -x` unpacks it into a fresh root (no root rights
# needed, the machine's own /usr untouched), and the checks look at what
# dpkg would install: the programs in /usr/bin, the libretro core and its
# info file where Debian's RetroArch reads them, the desktop entry and
# icon, the kit, the docs with the copyright file, and dependencies on the
# libraries the programs link. The unpacked programs then run from there:
# afterglow --version, afterglow-run with the native build's hash, and
# afterglow-asm on the installed kit's hello cartridge, giving the
# installed hello.bin byte for byte.
#
# deb_test.sh SOURCE_DIR WORK_DIR NATIVE_RUNNER
# Exit 77 (skipped) without dpkg-shlibdeps (dpkg-dev).
set -u
src=$1 work=$2 native=$3
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-shlibdeps > /dev/null || { echo "skipped: dpkg-shlibdeps not found (apt-get install dpkg-dev)"; exit 77; }

rm -rf "$work/root" && mkdir -p "$work"
AFTERGLOW_DEB_BUILD="$work/build" "$src/scripts/build-deb.sh" > "$work/build.log" 2>&1 \
  || fail "scripts/build-deb.sh failed: $(tail -20 "$work/build.log")"
deb=$(ls "$work"/build/afterglow_*.deb 2> /dev/null | head -1)
[ -n "$deb" ] || fail "no afterglow_*.deb in $work/build"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

[ "$(dpkg-deb -f "$deb" Package)" = afterglow ] || fail "the package is not named afterglow"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names, without versions or alternatives.
names=$(echo "$depends" | tr ',|' '\n\n' | awk '{ print $1 }')
for lib in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libedit2; do
  grep -qx "$lib" <<< "$names" || fail "the package does not depend on $lib (Depends: $depends)"
done

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x could not unpack $deb"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2> /dev/null || gcc -print-multiarch)
for f in usr/bin/afterglow usr/bin/afterglow-run usr/bin/afterglow-asm usr/bin/afterglow-cart \
         "usr/lib/$multiarch/libretro/afterglow_libretro.so" usr/share/libretro/info/afterglow_libretro.info \
         usr/share/applications/afterglow.desktop usr/share/icons/hicolor/scalable/apps/afterglow.svg \
         usr/share/afterglow/kit/afterglow.inc usr/share/afterglow/kit/examples/hello.asm \
         usr/share/afterglow/cartridges/hello.bin usr/share/afterglow/cartridges/needle.bin \
         usr/share/afterglow/cmake/Cartridge.cmake \
         usr/share/doc/afterglow/README.md usr/share/doc/afterglow/copyright usr/share/doc/afterglow/docs/libretro.md; do
    [ -f "$root/$f" ] || fail "the package has no /$f"
done
grep -q '^savestate = "true"$' "$root/usr/share/libretro/info/afterglow_libretro.info" \
  || fail "the info file does not say the core saves states"
# Nothing outside /usr (a package installing into /usr/local or the build's paths).
stray=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$stray" ] || fail "the package installs outside /usr: $stray"

bin="$root/usr/bin"
export LD_LIBRARY_PATH="$root/usr/lib/$multiarch"
"$bin/afterglow" --version > "$work/version.txt" 2>&1 || fail "afterglow --version failed: $(cat "$work/version.txt")"
grep -q '^afterglow [0-9]' "$work/version.txt" || fail "afterglow --version says: $(cat "$work/version.txt")"
"$bin/afterglow-run" --frames 50 --hash > "$work/run.txt" 2>&1 || fail "afterglow-run failed: $(cat "$work/run.txt")"
"$native" --frames 50 --hash > "$work/native.txt" 2>&1 || fail "the native afterglow-run failed: $(cat "$work/native.txt")"
grep -q '^hash: screen=' "$work/run.txt" || fail "afterglow-run printed no hash: $(cat "$work/run.txt")"
cmp -s "$work/run.txt" "$work/native.txt" \
  || fail "the packaged afterglow-run gives $(cat "$work/run.txt"), the build's $(cat "$work/native.txt")"
kit="$root/usr/share/afterglow/kit"
"$bin/afterglow-asm" "$kit/examples/hello.asm" -o "$work/hello.bin" --origin 0 -I "$kit" > "$work/asm.txt" 2>&1 \
  || fail "afterglow-asm did not assemble the installed hello.asm: $(cat "$work/asm.txt")"
"$bin/afterglow-cart" "$work/hello.bin" > "$work/cart.txt" 2>&1 || fail "afterglow-cart failed: $(cat "$work/cart.txt")"
cmp -s "$work/hello.bin" "$root/usr/share/afterglow/cartridges/hello.bin" \
  || fail "the hello cartridge assembled from the installed kit is not the installed hello.bin"
"$bin/afterglow-run" --cart "$work/hello.bin" --frames 50 --hash > "$work/hello.txt" 2>&1 \
  || fail "afterglow-run did not run the hello cartridge: $(cat "$work/hello.txt")"
echo "afterglow: $(cat "$work/version.txt"); afterglow-run: $(grep "^hash:" "$work/run.txt"), as the build's; hello: $(grep "^hash:" "$work/hello.txt")"
echo "PASS"
