#!/bin/bash
# The page's tests: builds it (scripts/build-web.sh), serves it on 127.0.0.1
# on a free port and drives Debian's Chromium, headless, through
# puppeteer-core (web/test/page_test.mjs). Needs the test tools that
# `scripts/install-deps.sh --test` installs (emscripten, node-acorn, chromium, npm).
# With --bench it measures the page instead (web/test/page_bench.mjs);
# PAGE_TEST_ONLY=TEXT runs only the tests whose names hold TEXT.
set -euo pipefail
bench=0
for arg in "$@"; do
  case $arg in
    --bench) bench=1 ;;
    *) echo "test-web: unknown option $arg (only --bench)" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."

scripts/build-web.sh
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d)
server=""
# The cartridge tests' system ROM and cartridge, and a bad cartridge, served
# beside the page for ?system= and ?cart= while the tests run.
served=build-web/test-cartridges
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work" "$served"
}
trap cleanup EXIT
mkdir -p "$served"
build-web/host/tools/asm/afterglow-asm tests/cartridge/slot_system.asm -o "$served/slot_system.bin" \
  --origin 0xE000 --size 8192 --fill 0xFF
build-web/host/tools/asm/afterglow-asm tests/cartridge/slot_test.asm -o "$served/slot_test.bin" --origin 0 --size 0x123
: > "$served/empty.bin"

# A free port: the system picks one for a socket that is closed at once.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
python3 -m http.server --bind 127.0.0.1 --directory build-web "$port" > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 50); do
  if python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2> /dev/null; then break; fi
  kill -0 "$server" 2> /dev/null || { echo "test-web: the server did not start: $(cat "$work/server.log")"; exit 1; }
  sleep 0.1
done

if [ "$bench" = 1 ]; then
  node web/test/page_bench.mjs "http://127.0.0.1:$port/" build-web/afterglow.wasm "$work"
  exit 0
fi
node web/test/page_test.mjs "http://127.0.0.1:$port/" build-web/host/tools/runner/afterglow-run \
  build-web/host/generated/system_rom.bin "$work" "$served" build-web
