#!/bin/bash
# Starts the emulator in a real window under Xvfb, checks its start-up lines
# and a timing report, takes screenshots of its window and checks: the
# portrait window at 80 % of the screen's height with the title's name
# centred in it, drawn smooth (many grey levels, not a 3x staircase); after
# F2, the exact picture, the lit part of the 320x240 screen (its 195 left
# columns) scaled 3x and centred, showing the title, and F2's message drawn
# on the picture; "paused" drawn on the picture for as long as the pause;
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
grep -Eq '^avg ticks: emu: [0-9]*\.[0-9]ms render: [0-9]*\.[0-9]ms total: [0-9]*\.[0-9]ms( skipped: [0-9]+ frames)?$' "$work/stdout.txt" \
  || fail "no timing report: $(cat "$work/stdout.txt")"
head -3 "$work/stdout.txt" | tr '\n' ' ' | grep -q '^Init Emu reset Start loop $' \
  || fail "start-up lines wrong: $(head -3 "$work/stdout.txt")"

# Lit pixels (over a quarter of full light) in a part of a screenshot.
lit_in() {
  convert "$work/$1.png" -crop "$2" +repage -colorspace gray -threshold 25% -format '%[fx:round(mean*w*h)]' info:
}

# Pixels of the message box's dark blue (bluer than grey, which the game's
# white lines and their glow never are) in a part of a screenshot.
box_in() {
  convert "$work/$1.png" -crop "$2" +repage -fx '(b - r) > 0.02 ? 1 : 0' -colorspace gray \
    -format '%[fx:round(mean*w*h)]' info:
}

# P: the game stays on its title, paused, for the checks of the pictures;
# "paused" is drawn on the picture, at the top, and still there after the
# title bar's few seconds.
xdotool key --window "$window" p
sleep 4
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
paused_box=$(box_in vector "${expected_w}x$((expected_h / 8))+0+0")
[ "$paused_box" -gt 5000 ] || fail "no paused message on the picture after 4 s ($paused_box box pixels at the top)"

# F2: the exact picture. At 960x720 the lit part, 195x240, fits 3x: 585x720,
# centred (columns 187-771), black beside it; F2's message drawn at the top.
xdotool key --window "$window" F2
xdotool windowsize "$window" 960 720
sleep 1
shot window
size=$(identify -format '%wx%h' "$work/window.png")
[ "$size" = "960x720" ] || fail "window is $size after F2 and a resize, expected 960x720"
message_box=$(box_in window 960x100+0+0)
[ "$message_box" -gt 5000 ] || fail "F2 said nothing on the picture ($message_box box pixels at the top)"

# Scaled 3x: below the message, shrinking by 3 with point sampling and
# enlarging again gives the same picture, i.e. every 3x3 block is one colour.
left=$(((960 - 585) / 2))
convert "$work/window.png" -crop "585x600+$left+120" +repage "$work/lit_part.png"
convert "$work/lit_part.png" -filter point -sample 195x200 -sample 585x600 "$work/resampled.png"
diff_pixels=$(compare -metric AE "$work/lit_part.png" "$work/resampled.png" null: 2>&1)
[ "$diff_pixels" = "0" ] || fail "the picture is not a 3x enlargement at column $left ($diff_pixels pixels differ)"
for side in "$((left - 1))x600+0+120" "$((960 - left - 585 - 1))x600+$((left + 585 + 1))+120"; do
  side_lit=$(lit_in window "$side")
  [ "$side_lit" = "0" ] || fail "light beside the centred exact picture ($side: $side_lit)"
done

# The built-in game's title: its name, MOONDROP, lies in screen columns
# 42-151, rows 53-67, so the window's 3x copy must show lit strokes there.
lit=$(lit_in window "330x45+$((left + 126))+159")
[ "$lit" -gt 1000 ] || fail "the title's name is not on the screen ($lit lit pixels)"

# The keyboard reaches the console: A is button 1, which starts a game, and
# the title's name leaves the screen (P first resumes).
xdotool key --window "$window" p
xdotool keydown --window "$window" a
sleep 0.3
xdotool keyup --window "$window" a
sleep 1.5
shot pressed
lit_after=$(lit_in pressed "330x45+$((left + 126))+159")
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

# Resumed: the messages go after their few seconds, nothing stays.
sleep 3
shot running
running_box=$(box_in running 800x100+0+0)
[ "$running_box" -lt 100 ] || fail "a message stayed after resuming ($running_box box pixels at the top)"

kill "$pid"
wait "$pid" 2>/dev/null
echo "window test passed: ${expected_w}x${expected_h} portrait, title centred (columns $first-$last, $levels grey levels), paused on the picture ($paused_box box pixels, $running_box after resuming), F2 exact 3x centred: title lit ($lit pixels), gone after key A ($lit_after), resize redrawn, $(grep -c '^avg ticks' "$work/stdout.txt") report(s)"
exit 0
