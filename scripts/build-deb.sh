#!/bin/bash
# Makes the Debian package with CPack into build-deb/: afterglow_VERSION_ARCH.deb
# with the programs, the libretro core and its info file, the cartridge kit
# and games, the docs, the desktop entry and its icon, in Debian's folders
# (the prefix /usr), its dependencies taken from the libraries they link
# (dpkg-shlibdeps, from dpkg-dev).
#   scripts/install-deps.sh && apt-get install dpkg-dev retroarch-dev
#   scripts/build-deb.sh
#   sudo apt-get install ./build-deb/afterglow_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=${AFTERGLOW_DEB_BUILD:-build-deb}
command -v dpkg-shlibdeps > /dev/null || { echo "build-deb: dpkg-shlibdeps not found: apt-get install dpkg-dev" >&2; exit 1; }

launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DAFTERGLOW_TESTS=OFF -DAFTERGLOW_BENCH=OFF "${launcher[@]}" > /dev/null
if ! grep -q '^LIBRETRO_INCLUDE_DIR:PATH=/' "$out/CMakeCache.txt"; then
  echo "build-deb: libretro.h not found, the package would have no libretro core: apt-get install retroarch-dev" >&2
  exit 1
fi
cmake --build "$out" -j"$(nproc)"
(cd "$out" && cpack -G DEB > cpack.log 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/afterglow_*.deb)
echo "build-deb: $deb ($(stat -c %s "$deb") bytes), Depends: $(dpkg-deb -f "$deb" Depends)"
