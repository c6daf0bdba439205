#!/bin/bash
# The kit as an author installs it: `cmake --install --component kit` into a
# temporary prefix, then projects of their own built against it with
# find_package(Afterglow) and nothing but CMAKE_PREFIX_PATH to find it (the
# build's tools are not on the PATH): the installed ORBIT example with its
# own CMakeLists.txt, and a three-line project around hello.asm. Each must
# make the cartridge this build made.
set -u
cmake=$1
build=$2
work=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" --component kit > "$work/install.log" 2>&1 \
  || fail "the kit does not install: $(cat "$work/install.log")"
for f in bin/afterglow-asm bin/afterglow-cart bin/afterglow-run share/afterglow/kit/afterglow.inc \
         share/afterglow/cmake/AfterglowConfig.cmake share/afterglow/cmake/AfterglowConfigVersion.cmake \
         share/afterglow/cmake/Cartridge.cmake share/afterglow/kit/examples/hello.asm \
         share/afterglow/kit/examples/orbit/orbit.asm share/afterglow/kit/examples/orbit/CMakeLists.txt; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -e "$prefix/bin/afterglow" ] && fail "the kit component installs the desktop program too"

export PATH=/usr/bin:/bin
configure_and_build() {  # source folder, build folder, then what to cmp
  "$cmake" -S "$1" -B "$2" -DCMAKE_PREFIX_PATH="$prefix" > "$2.configure.log" 2>&1 \
    || fail "$1 does not configure against the installed kit: $(cat "$2.configure.log")"
  "$cmake" --build "$2" > "$2.build.log" 2>&1 || fail "$1 does not build: $(cat "$2.build.log")"
}

configure_and_build "$prefix/share/afterglow/kit/examples/orbit" "$work/orbit"
cmp -s "$work/orbit/orbit.bin" "$build/cartridges/orbit.bin" || fail "the installed ORBIT builds another cartridge"
[ -s "$work/orbit/orbit.sym" ] && [ -s "$work/orbit/orbit.lst" ] || fail "no symbols or listing beside orbit.bin"

mkdir -p "$work/hello"
cp "$prefix/share/afterglow/kit/examples/hello.asm" "$work/hello/"
cat > "$work/hello/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(hello NONE)
find_package(Afterglow 0.1 REQUIRED)
afterglow_add_cartridge(hello SOURCE hello.asm)
END
configure_and_build "$work/hello" "$work/hello/build"
cmp -s "$work/hello/build/hello.bin" "$prefix/share/afterglow/cartridges/hello.bin" \
  || fail "hello built against the installed kit is not the installed hello.bin"

# Without the prefix the package is not found, and CMake says which.
if "$cmake" -S "$work/hello" -B "$work/unfound" > "$work/unfound.log" 2>&1; then
  fail "find_package(Afterglow) succeeded without the prefix"
fi
grep -q "AfterglowConfig.cmake" "$work/unfound.log" || fail "no word of the package when it is not found"
echo "kit package test passed: orbit.bin and hello.bin built against $prefix"
