#!/bin/bash
# Builds and runs every test: the normal (Release) build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the sound thread under
# ThreadSanitizer, the browser's page in headless Chromium, and each fuzz
# target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== Release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DAFTERGLOW_TESTS=ON > /dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAFTERGLOW_SANITIZE=ON > /dev/null
cmake --build build-asan -j"$jobs"
# The window test runs the real program under the sanitizers too; SDL's own
# one-time allocations are not ours to report.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE arm

echo "== ThreadSanitizer build (the sound thread beside the emulation)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAFTERGLOW_TSAN=ON -DAFTERGLOW_DESKTOP=OFF > /dev/null
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L '^(sound|reliability)$'

echo "== The browser's page (Emscripten, headless Chromium)"
scripts/test-web.sh

echo "== Fuzz targets, a short run each"
scripts/fuzz-ci.sh
