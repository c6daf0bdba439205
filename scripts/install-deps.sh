#!/bin/bash
# Installs what building and running the emulator need on Debian; with
# --test, also everything the tests, benchmarks and the page's build and
# tests need:
#   scripts/install-deps.sh          # build and run the desktop emulator
#   scripts/install-deps.sh --test   # ... and build and run every test
set -euo pipefail
test_tools=0
for arg in "$@"; do
  case $arg in
    --test) test_tools=1 ;;
    *) echo "install-deps: unknown option $arg (only --test)" >&2; exit 2 ;;
  esac
done
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
install() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$@" > /dev/null; }

$SUDO apt-get update -qq
install g++ cmake make libsdl2-dev libpng-dev libedit-dev
if [ "$test_tools" = 1 ]; then
  install libgtest-dev libbenchmark-dev \
    xvfb x11-apps x11-utils xdotool imagemagick \
    g++-arm-linux-gnueabi qemu-user \
    clang libclang-rt-14-dev \
    emscripten node-acorn chromium python3 \
    retroarch-dev retroarch dbus \
    g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  # npm fetches the page test's puppeteer-core; a node that brings its own
  # npm needs no Debian one.
  command -v npm > /dev/null || install npm
fi
