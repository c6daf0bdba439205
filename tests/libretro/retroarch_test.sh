#!/bin/bash
# Debian's RetroArch runs the core under a virtual X server for a few
# seconds of frames and saves a screenshot of the last one; the screenshot
# must show MOONDROP's title: light across the band where the title's
# letters are, darkness in the band just below it (only stars there), and
# not a blank picture. RetroArch needs a D-Bus session (it aborts without
# one) and gets no sound device (audio_driver "null").
set -u
retroarch=$1
core=$2
work=$3
rm -rf "$work" && mkdir -p "$work/home"
fail() { echo "FAIL: $*"; exit 1; }

# RetroArch keeps its configuration under the home folder: a scratch one,
# so that the test neither reads nor changes a person's own.
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat > "$work/append.cfg" <<'CFG'
audio_driver = "null"
menu_driver = "null"
config_save_on_exit = "false"
video_fullscreen = "false"
CFG

shot="$work/title.png"
timeout 120 xvfb-run -n $((100 + RANDOM % 400)) -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$retroarch" -L "$core" \
  --appendconfig="$work/append.cfg" --max-frames=200 --max-frames-ss --max-frames-ss-path="$shot" \
  > "$work/retroarch.txt" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "retroarch exited with $status: $(tail -5 "$work/retroarch.txt")"
[ -s "$shot" ] || fail "no screenshot at $shot: $(tail -5 "$work/retroarch.txt")"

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
echo "PASS"
