#!/bin/bash
# The emulator's keys in a real window under Xvfb: P holds the picture
# still (two screenshots a second apart are the same) and says so in the
# title, F12 writes a PNG in the Pictures folder equal to what the window
# shows, and Backspace held rewinds (the title says so) until let go.
set -u
program=$1
work=$2

if [ -z "${AFTERGLOW_IN_XVFB:-}" ]; then
  rm -rf "$work" && mkdir -p "$work/home/Pictures"
fi
. "$(dirname "$0")/../xvfb.sh"
xvfb_enter "$@"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/data" \
  "$program" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }
xvfb_wait_window "$pid" "the program"
shot running-a
sleep 0.5
shot running-b
moving=$(compare -metric AE "$work/running-a.png" "$work/running-b.png" null: 2>&1)
[ "$moving" != "0" ] || fail "the title screen does not move while running"

xdotool key --window "$window" p
sleep 0.5
name=$(xdotool getwindowname "$window")
case "$name" in *Paused*) ;; *) fail "the title bar says '$name' after P" ;; esac
shot paused-a
sleep 1
shot paused-b
still=$(compare -metric AE "$work/paused-a.png" "$work/paused-b.png" null: 2>&1)
[ "$still" = "0" ] || fail "the picture moved while paused ($still pixels)"

xdotool key --window "$window" F12
png=""
for _ in $(seq 1 25); do
  png=$(ls "$work/home/Pictures"/afterglow-*.png 2>/dev/null | head -1)
  [ -n "$png" ] && break
  sleep 0.2
done
[ -n "$png" ] || fail "F12 wrote no PNG in the Pictures folder: $(cat "$work/stderr.txt")"
# The window shows the vector picture at its own size: the screenshot is
# that picture, pixel for pixel.
size=$(identify -format '%wx%h' "$png")
window_size=$(identify -format '%wx%h' "$work/paused-b.png")
[ "$size" = "$window_size" ] || fail "the screenshot is $size, the window $window_size"
# The message drawn at the top ("Paused ...") is no part of the picture and
# not in the screenshot: below it, the two are the same.
read -r shot_w shot_h <<< "$(identify -format '%w %h' "$png")"
below="${shot_w}x$((shot_h - shot_h / 8))+0+$((shot_h / 8))"
convert "$png" -crop "$below" +repage "$work/screenshot-below.png"
convert "$work/paused-b.png" -crop "$below" +repage "$work/window-below.png"
differ=$(compare -metric AE -fuzz 1% "$work/screenshot-below.png" "$work/window-below.png" null: 2>&1)
[ "$differ" = "0" ] || fail "the screenshot differs from the window in $differ pixels"

# Backspace held runs the game backwards and says so; let go, it plays on.
xdotool key --window "$window" p
sleep 1
xdotool keydown --window "$window" BackSpace
sleep 0.5
name=$(xdotool getwindowname "$window")
xdotool keyup --window "$window" BackSpace
case "$name" in *Rewind*) ;; *) fail "the title bar says '$name' while Backspace is held" ;; esac
sleep 0.5
shot after-rewind-a
sleep 0.5
shot after-rewind-b
moving=$(compare -metric AE "$work/after-rewind-a.png" "$work/after-rewind-b.png" null: 2>&1)
[ "$moving" != "0" ] || fail "the game does not move on after Backspace is let go"

kill "$pid"
wait "$pid" 2>/dev/null
echo "window keys test passed: still while paused, screenshot $png equals the window, Backspace rewinds"
