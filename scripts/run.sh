#!/bin/bash
# Builds the emulator (Release) and starts it, with any arguments (a ROM image, --help).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DAFTERGLOW_TESTS=OFF > /dev/null
cmake --build build -j"$(nproc)" --target afterglow
exec ./build/afterglow "$@"
