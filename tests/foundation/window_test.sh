#!/bin/bash
# Starts the emulator in a real window under Xvfb, checks its start-up lines
# and a timing report, takes a screenshot of its window and checks the
# window's size, that the picture is the 320x240 screen scaled 3x and shows
# the title, and that a key press reaches the console.
set -u
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work"

if [ -z "${AFTERGLOW_IN_XVFB:-}" ]; then
  export AFTERGLOW_IN_XVFB=1
  # SDL falls back to its dummy sound driver when no sound device exists.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$program" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

# Wait for the window and for the first timing report (100 frames, 2 s paced).
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^Afterglow$' 2>/dev/null | head -1)
  if [ -n "$window" ] && grep -q '^avg ticks: ' "$work/stdout.txt"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/stderr.txt")"
  sleep 0.2
done
[ -n "$window" ] || fail "no window named Afterglow appeared"
grep -q '^avg ticks: emu: [0-9]*\.[0-9]ms render: [0-9]*\.[0-9]ms total: [0-9]*\.[0-9]ms$' "$work/stdout.txt" \
  || fail "no timing report: $(cat "$work/stdout.txt")"
head -3 "$work/stdout.txt" | tr '\n' ' ' | grep -q '^Init Emu reset Start loop $' \
  || fail "start-up lines wrong: $(head -3 "$work/stdout.txt")"

xwd -silent -id "$window" > "$work/window.xwd" || fail "xwd could not dump the window"
convert "xwd:$work/window.xwd" "$work/window.png" || fail "cannot convert the screenshot"
size=$(identify -format '%wx%h' "$work/window.png")
[ "$size" = "960x720" ] || fail "window is $size, expected 960x720"

# Scaled 3x: shrinking by 3 with point sampling and enlarging again gives the
# same picture, i.e. every 3x3 block is one colour.
convert "$work/window.png" -filter point -sample 320x240 -sample 960x720 "$work/resampled.png"
diff_pixels=$(compare -metric AE "$work/window.png" "$work/resampled.png" null: 2>&1)
[ "$diff_pixels" = "0" ] || fail "the picture is not a 3x enlargement ($diff_pixels pixels differ)"

# The built-in game's title: its name, MOONDROP, lies in screen columns
# 42-151, rows 53-67, so the window's 3x copy must show lit strokes there.
lit=$(convert "$work/window.png" -crop 330x45+126+159 +repage -colorspace gray -threshold 25% \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$lit" -gt 1000 ] || fail "the title's name is not on the screen ($lit lit pixels)"

# The keyboard reaches the console: A is button 1, which starts a game, and
# the title's name leaves the screen.
xdotool keydown --window "$window" a
sleep 0.3
xdotool keyup --window "$window" a
sleep 1.5
xwd -silent -id "$window" > "$work/pressed.xwd" || fail "xwd could not dump the window"
convert "xwd:$work/pressed.xwd" "$work/pressed.png" || fail "cannot convert the screenshot"
lit_after=$(convert "$work/pressed.png" -crop 330x45+126+159 +repage -colorspace gray -threshold 25% \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$lit_after" -lt 500 ] || fail "button 1 (key A) did not leave the title ($lit_after lit pixels remain)"

kill "$pid"
wait "$pid" 2>/dev/null
echo "window test passed: $size, title lit ($lit pixels), gone after key A ($lit_after), $(grep -c '^avg ticks' "$work/stdout.txt") report(s)"
exit 0
