#!/bin/bash
# Builds the page into build-web/ (index.html, page.js, style.css,
# afterglow.js, afterglow.wasm, cartridges/, and for installing it and
# playing offline manifest.webmanifest, icon-*.png, sw.js) with Emscripten;
# any static server serves it:
#   python3 -m http.server -d build-web
# The system ROM image comes from our own assembler, a host program, built
# first in build-web/host (with the headless runner that the page's test
# compares with); the program, afterglow.js and afterglow.wasm, is CMake's
# build with Emscripten's wrapper in build-web/wasm. Needs Debian's
# emscripten and node-acorn.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
host=$out/host
wasm=$out/wasm
jobs=$(nproc)

command -v emcmake > /dev/null || { echo "build-web: emcmake not found: apt-get install emscripten node-acorn" >&2; exit 1; }
# Emscripten's JavaScript optimizer needs the node module acorn, which
# Debian installs where its own node looks but a newer node may not.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The host build: the assembler and embedder make the system ROM's source
# (a cross build cannot run its own tools), the runner draws the icons and
# the page's tests compare with it, and NEEDLE RUN is assembled there.
# AFTERGLOW_SYSTEM_ROM=FILE builds the page with your own 8,192-byte image
# in place of the open ROM, as the cache variable of that name does.
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF \
  -DAFTERGLOW_SYSTEM_ROM="${AFTERGLOW_SYSTEM_ROM:-}" "${launcher[@]}" > /dev/null
cmake --build "$host" -j"$jobs" --target afterglow_core afterglow-run cartridge_needle cartridge_rally > /dev/null

# The page's program from CMake (AFTERGLOW_WEB, cmake/Web.cmake): the core
# and the front end from their usual lists, the page's entry and platform.
emcmake cmake -S . -B "$wasm" -DCMAKE_BUILD_TYPE=Release -DAFTERGLOW_WEB=ON \
  -DAFTERGLOW_WEB_ROM_SOURCE="$PWD/$host/generated/system_rom_data.cpp" "${launcher[@]}" > /dev/null
cmake --build "$wasm" -j"$jobs" --target afterglow_page > /dev/null
cp "$wasm/afterglow.js" "$wasm/afterglow.wasm" "$out/"

cp web/index.html web/page.js web/style.css "$out/"
# The games on cartridges, which the page's links open with ?cart=.
mkdir -p "$out/cartridges"
cp "$host/cartridges/needle.bin" "$host/cartridges/rally.bin" "$out/cartridges/"
# Installable and offline: the manifest, the icons and the service worker.
scripts/web-offline.sh "$out" "$host/tools/runner/afterglow-run"
wasm_bytes=$(stat -c %s "$out/afterglow.wasm")
gzip_bytes=$(gzip -9 -c "$out/afterglow.wasm" | wc -c)
echo "build-web: $out/index.html; afterglow.wasm $wasm_bytes bytes ($gzip_bytes gzipped)"
