#!/bin/bash
# Builds the emulator (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target afterglow
exec ./build/afterglow
