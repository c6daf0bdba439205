#!/bin/bash
# Starts the emulator in a real window under Xvfb, checks its start-up lines
# and a timing report, takes screenshots of its window and checks: the
# portrait window at 80 % of the screen's height with the title's name
# centred in it, drawn smooth (many grey levels, not a 3x staircase); after
# F2, the exact picture, the 320x240 screen scaled 3x showing the title;
# that a key press reaches the console; after F2 again, a resize redrawn at
# the new size with the picture centred and black beside it.
set -u
program=$1
work=$2
rm -rf "$work" && mkdir -p "$work"

. "$(dirname "$0")/../xvfb.sh"
xvfb_enter "$@"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$program" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }

xvfb_wait_window "$pid" "the program"
name=$(xdotool getwindowname "$window")
[ "$name" = "Afterglow" ] || fail "the title bar reads '$name', not Afterglow"
grep -q '^avg ticks: emu: [0-9]*\.[0-9]ms render: [0-9]*\.[0-9]ms total: [0-9]*\.[0-9]ms$' "$work/stdout.txt" \
  || fail "no timing report: $(cat "$work/stdout.txt")"
head -3 "$work/stdout.txt" | tr '\n' ' ' | grep -q '^Init Emu reset Start loop $' \
  || fail "start-up lines wrong: $(head -3 "$work/stdout.txt")"

# The window: portrait, the beam area's 33:41, 80 % of the screen's 1024 rows.
shot vector
expected_h=$((1024 * 80 / 100))
expected_w=$(((expected_h * 33 + 20) / 41))
size=$(identify -format '%wx%h' "$work/vector.png")
[ "$size" = "${expected_w}x${expected_h}" ] || fail "window is $size, expected ${expected_w}x${expected_h}"

# The title's name, MOONDROP, spans beam X 7140-25840 (centred on the beam
# area's 16500) and Y 9010-11560: in the window, a band of rows around it.
# Its first and last columns with much light (the stars beside it have
# little) must be as far from the window's edges as each other.
band_y=$((9010 * expected_h / 41000 - 8))
band_h=$(((11560 - 9010) * expected_h / 41000 + 16))
convert "$work/vector.png" -crop "${expected_w}x${band_h}+0+${band_y}" +repage -colorspace gray "$work/name.png"
read -r first last < <(convert "$work/name.png" -threshold 25% -scale "${expected_w}x1!" -depth 8 txt:- |
  awk -F'[,:( ]+' '/^[0-9]/ { if ($4 > 38) { if (first == "") first = $1; last = $1 } } END { print first, last }')
[ -n "$first" ] || fail "the title's name is not in the window"
left_margin=$first
right_margin=$((expected_w - 1 - last))
expected_span=$(((25840 - 7140) * expected_w / 33000))
[ $((last - first)) -gt $((expected_span - 12)) ] && [ $((last - first)) -lt $((expected_span + 12)) ] \
  || fail "the title's name spans columns $first-$last, expected about $expected_span columns"
[ $((left_margin - right_margin)) -le 6 ] && [ $((right_margin - left_margin)) -le 6 ] \
  || fail "the title's name is not centred: columns $first-$last in a window $expected_w wide"
# Smooth lines: their edges pass through many grey levels.
levels=$(convert "$work/name.png" -format '%k' info:)
[ "$levels" -gt 48 ] || fail "the title's lines show only $levels grey levels (not anti-aliased)"

# F2: the exact picture. At 960x720 it fills the window at 3x.
xdotool key --window "$window" F2
xdotool windowsize "$window" 960 720
sleep 1
shot window
size=$(identify -format '%wx%h' "$work/window.png")
[ "$size" = "960x720" ] || fail "window is $size after F2 and a resize, expected 960x720"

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
shot pressed
lit_after=$(convert "$work/pressed.png" -crop 330x45+126+159 +repage -colorspace gray -threshold 25% \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$lit_after" -lt 500 ] || fail "button 1 (key A) did not leave the title ($lit_after lit pixels remain)"

# F2 again: the vector picture, and a resize is drawn at the new size: the
# beam area's 483x600 centred in 800x600, black beside it, the game lit inside.
xdotool key --window "$window" F2
xdotool windowsize "$window" 800 600
sleep 1
shot resized
size=$(identify -format '%wx%h' "$work/resized.png")
[ "$size" = "800x600" ] || fail "resized window is $size, expected 800x600"
for side in 158x600+0+0 158x600+642+0; do
  max=$(convert "$work/resized.png" -crop "$side" +repage -colorspace gray -format '%[fx:round(maxima*255)]' info:)
  [ "$max" = "0" ] || fail "light outside the centred picture after the resize ($side: $max)"
done
lit_resized=$(convert "$work/resized.png" -crop 483x600+158+0 +repage -colorspace gray -threshold 25% \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$lit_resized" -gt 1000 ] || fail "the resized window shows no picture ($lit_resized lit pixels)"

kill "$pid"
wait "$pid" 2>/dev/null
echo "window test passed: ${expected_w}x${expected_h} portrait, title centred (columns $first-$last, $levels grey levels), F2 exact 3x: title lit ($lit pixels), gone after key A ($lit_after), resize redrawn, $(grep -c '^avg ticks' "$work/stdout.txt") report(s)"
exit 0
