#!/bin/bash
# Debian's RetroArch runs the core as a user installs it: `cmake --install`
# into a scratch prefix (the core in lib/libretro/, its info file in
# share/libretro/info/), RetroArch's core and info folders pointed there,
# under a virtual X server.
#  1. Without content, a few seconds of frames and a screenshot of the last
#     one: it must show MOONDROP's title (light across the band where the
#     title's letters are, darkness in the band just below it, not a blank
#     picture), and RetroArch must have turned rewind on (it does only for a
#     core whose info file says it saves states).
#  2. With the installed hello cartridge, RetroArch saves a state when it
#     closes the content (savestate_auto_save), and
#  3. loads it when it opens it again (savestate_auto_load); the core must
#     not refuse it.
# RetroArch needs a D-Bus session (it aborts without one) and gets no sound
# device (audio_driver "null").
#
# retroarch_test.sh RETROARCH CMAKE BUILD_DIR WORK_DIR
set -u
retroarch=$1
cmake=$2
build=$3
work=$4
rm -rf "$work" && mkdir -p "$work/home" "$work/states"
fail() { echo "FAIL: $*"; exit 1; }

prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.txt" 2>&1 \
  || fail "cmake --install failed: $(tail -5 "$work/install.txt")"
core=$(find "$prefix" -name afterglow_libretro.so -path '*/libretro/*' | head -1)
[ -n "$core" ] || fail "no afterglow_libretro.so installed in a libretro folder under $prefix"
info_dir="$prefix/share/libretro/info"
[ -f "$info_dir/afterglow_libretro.info" ] || fail "no afterglow_libretro.info in $info_dir"
hello="$prefix/share/afterglow/cartridges/hello.bin"
[ -f "$hello" ] || fail "the kit's hello.bin is not installed"

# RetroArch keeps its configuration under the home folder: a scratch one,
# so that the test neither reads nor changes a person's own.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# RetroArch reads a core's info file only for a core in its core folder:
# both folders point into the installed prefix, as with Debian's own
# (/usr/lib/x86_64-linux-gnu/libretro, /usr/share/libretro/info).
cat > "$work/append.cfg" <<CFG
audio_driver = "null"
menu_driver = "null"
config_save_on_exit = "false"
video_fullscreen = "false"
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$info_dir"
core_info_cache_enable = "false"
savestate_directory = "$work/states"
savestate_auto_save = "true"
savestate_auto_load = "true"
rewind_enable = "true"
CFG

# retroarch_run NAME ARGS...: one run, its log in $work/NAME.txt.
retroarch_run() {
  local name=$1 status
  shift
  timeout 120 xvfb-run -n $((100 + RANDOM % 400)) -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    "$retroarch" --verbose -L "$core" --appendconfig="$work/append.cfg" "$@" > "$work/$name.txt" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "retroarch ($name) exited with $status: $(tail -5 "$work/$name.txt")"
  if grep -q "Core does not support save states\|lacks serialized save state support" "$work/$name.txt"; then
    fail "RetroArch ($name) takes the core for one without save states: $(grep -m1 "save state" "$work/$name.txt")"
  fi
  grep -q "Initializing rewind buffer" "$work/$name.txt" \
    || fail "RetroArch ($name) did not turn rewind on: $(grep -m1 -i rewind "$work/$name.txt")"
  if grep -q "\[libretro ERROR\]" "$work/$name.txt"; then
    fail "the core reported an error ($name): $(grep -m1 "\[libretro ERROR\]" "$work/$name.txt")"
  fi
}

# 1. The title, without content.
shot="$work/title.png"
retroarch_run title --max-frames=200 --max-frames-ss --max-frames-ss-path="$shot"
[ -s "$shot" ] || fail "no screenshot at $shot: $(tail -5 "$work/title.txt")"
size=$(identify -format '%w %h' "$shot") || fail "the screenshot is not a picture"
read -r w h <<< "$size"
[ "$w" -gt 100 ] && [ "$h" -gt 100 ] || fail "the screenshot is only ${w}x${h}"
# Mean grey level (0-1) of a band: left and width in % of the width, top and
# height in % of the height.
band() {
  convert "$shot" -colorspace Gray -crop "$((w * $3 / 100))x$((h * $4 / 100))+$((w * $1 / 100))+$((h * $2 / 100))" \
    +repage -format '%[fx:mean]' info:
}
whole=$(convert "$shot" -colorspace Gray -format '%[fx:mean]' info:)
title=$(band 21 21 56 7)
below=$(band 21 30 56 7)
echo "mean grey: whole $whole, title band $title, band below it $below"
awk -v v="$whole" 'BEGIN { exit !(v > 0.005) }' || fail "the screenshot is blank (mean $whole)"
awk -v v="$title" 'BEGIN { exit !(v > 0.1) }' || fail "no title where MOONDROP's title is drawn (mean $title)"
awk -v v="$below" 'BEGIN { exit !(v < 0.02) }' || fail "the band below the title is lit (mean $below): not the title screen"

# 2. A state saved when the cartridge's content closes.
retroarch_run save "$hello" --max-frames=100
state="$work/states/hello.state.auto"
grep -q "Auto save state to \".*hello.state.auto\" succeeded" "$work/save.txt" \
  || fail "RetroArch saved no state: $(grep -m3 "\[State\]" "$work/save.txt")"
[ -s "$state" ] || fail "no state file at $state"
echo "saved: $(grep -m1 "Saving state \".*hello.state.auto\"" "$work/save.txt")"

# 3. The same state loaded when the content opens again.
retroarch_run load "$hello" --max-frames=100
grep -q "Auto-loading save state from \".*hello.state.auto\" succeeded" "$work/load.txt" \
  || fail "RetroArch loaded no state: $(grep -m3 "\[State\]" "$work/load.txt")"
echo "loaded: $(grep -m1 "Loading state \".*hello.state.auto\"" "$work/load.txt")"
echo "PASS"
