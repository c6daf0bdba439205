#!/bin/bash
# Builds the page into build-web/ (index.html, page.js, style.css,
# afterglow.js, afterglow.wasm, cartridges/, and for installing it and
# playing offline manifest.webmanifest, icon-*.png, sw.js) with Emscripten;
# any static server serves it:
#   python3 -m http.server -d build-web
# The system ROM image comes from our own assembler, a host program, built
# first in build-web/host (with the headless runner that the page's test
# compares with). Needs Debian's emscripten and node-acorn.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
host=$out/host
objects=$out/obj
jobs=$(nproc)

command -v em++ > /dev/null || { echo "build-web: em++ not found: apt-get install emscripten node-acorn" >&2; exit 1; }
# Emscripten's JavaScript optimizer needs the node module acorn, which
# Debian installs where its own node looks but a newer node may not.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

launcher=()
if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# AFTERGLOW_SYSTEM_ROM=FILE builds the page with your own 8,192-byte image
# in place of the open ROM, as the cache variable of that name does.
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF \
  -DAFTERGLOW_SYSTEM_ROM="${AFTERGLOW_SYSTEM_ROM:-}" "${launcher[@]}" > /dev/null
cmake --build "$host" -j"$jobs" --target afterglow_core afterglow-run cartridge_needle cartridge_rally > /dev/null

# The core, the front end from its one list (cmake/frontend_sources.cmake,
# which the native build uses too), the page's platform and main.
mapfile -t frontend_sources < <(sed -n '/^set(AFTERGLOW_FRONTEND_FILES/,/)/p' cmake/frontend_sources.cmake |
                                  sed 's/#.*//' | grep -o 'frontend/[a-z0-9_]*\.cpp')
[ "${#frontend_sources[@]}" -gt 0 ] || { echo "build-web: no front-end sources in cmake/frontend_sources.cmake" >&2; exit 1; }
sources=(cpu/*.cpp hardware/*.cpp display/*.cpp sound/*.cpp "${frontend_sources[@]}"
         frontend/web_main.cpp platform/web.cpp "$host/generated/system_rom_data.cpp")
flags=(-std=c++20 -O2 -Wall -Wextra -Werror=return-type -I. -DNDEBUG)

mkdir -p "$objects"
# One object a source, rebuilt when the source or any header is newer, two at a time.
newest_header=$(find cpu hardware display sound frontend platform -name '*.h' -printf '%T@\n' | sort -n | tail -1)
compile() {
  local src=$1 obj
  obj=$objects/$(echo "$src" | tr '/' '_').o
  if [ -f "$obj" ] && [ "$obj" -nt "$src" ] && [ "$(stat -c %Y "$obj")" -ge "${newest_header%.*}" ]; then return 0; fi
  em++ "${flags[@]}" -c "$src" -o "$obj"
}
export -f compile
export objects newest_header
export flags_string="${flags[*]}"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c 'flags=($flags_string); compile "$1"' _ {}

object_files=()
for src in "${sources[@]}"; do object_files+=("$objects/$(echo "$src" | tr '/' '_').o"); done
em++ "${flags[@]}" "${object_files[@]}" -o "$out/afterglow.js" \
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=FS,ccall,addRunDependency,removeRunDependency

cp web/index.html web/page.js web/style.css "$out/"
# The games on cartridges, which the page's links open with ?cart=.
mkdir -p "$out/cartridges"
cp "$host/cartridges/needle.bin" "$host/cartridges/rally.bin" "$out/cartridges/"
# Installable and offline: the manifest, the icons and the service worker.
scripts/web-offline.sh "$out" "$host/tools/runner/afterglow-run"
wasm_bytes=$(stat -c %s "$out/afterglow.wasm")
gzip_bytes=$(gzip -9 -c "$out/afterglow.wasm" | wc -c)
echo "build-web: $out/index.html; afterglow.wasm $wasm_bytes bytes ($gzip_bytes gzipped)"
