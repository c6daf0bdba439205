#!/bin/bash
# Installs everything the build and the tests need on Debian.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
  g++ cmake make libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev libedit-dev \
  xvfb x11-apps x11-utils xdotool imagemagick \
  g++-arm-linux-gnueabi qemu-user > /dev/null
