#!/bin/bash
# Makes the built page installable and playable offline, in its folder OUT
# (after the page's files and cartridges are there): the web app manifest,
# the icons (MOONDROP's title drawn by our own vector picture, at 192 and
# 512 pixels, by the headless runner RUNNER) and the service worker
# (web/sw.js) with the list of files it keeps and a version taken from
# their contents, so that a new build is a new service worker and replaces
# the old page on the next visit.
#   scripts/web-offline.sh OUT RUNNER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: web-offline.sh OUT RUNNER" >&2; exit 2; }
out=$1
run=$2
here=$(cd "$(dirname "$0")/.." && pwd)

for size in 192 512; do
  "$run" --frames 150 --render vector --size "${size}x${size}" --png "$out/icon-$size.png" > /dev/null
done
cp "$here/web/manifest.webmanifest" "$out/"

files=(index.html page.js style.css afterglow.js afterglow.wasm manifest.webmanifest icon-192.png icon-512.png)
for cart in "$out"/cartridges/*.bin; do files+=("cartridges/$(basename "$cart")"); done
version=$(cd "$out" && cat "${files[@]}" "$here/web/sw.js" | sha256sum | cut -c1-16)
list="'./'"
for f in "${files[@]}"; do list+=", '$f'"; done
sed -e "s|@AFTERGLOW_WEB_VERSION@|$version|" -e "s|@AFTERGLOW_WEB_FILES@|$list|" "$here/web/sw.js" > "$out/sw.js.tmp"
mv "$out/sw.js.tmp" "$out/sw.js"
echo "web-offline: $out/sw.js version $version, keeps ${#files[@]} files and the page"
