#!/bin/bash
# The real program's command line. Help, version and every bad argument are
# answered before any window opens: those run with no display at all, so a
# program that tried to open one would fail differently. Then a good image
# runs in a real window under Xvfb, and its picture is the image's, not the
# built-in game's; then a system ROM and a cartridge of the cartridge tests,
# the cartridge named in the title bar.
set -u
program=$1
asm=$2
source=$3
work=$4
slot_sources=$5  # the folder of slot_system.asm and slot_test.asm

if [ -z "${AFTERGLOW_IN_XVFB:-}" ]; then
  rm -rf "$work" && mkdir -p "$work"
  fail() { echo "FAIL: $*"; exit 1; }
  # run EXPECTED_STATUS ARGS...: runs without a display, keeps out.txt and err.txt.
  run() {
    local expected=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 10 \
      "$program" "$@" > "$work/out.txt" 2> "$work/err.txt"
    local status=$?
    [ $status -eq "$expected" ] || fail "'$*' exited with $status, expected $expected: $(cat "$work/err.txt")"
  }
  run 0 --help
  for word in 'Usage: afterglow \[OPTION\]... \[CARTRIDGE\]' '--system FILE' --fullscreen --exact --version ' P ' \
              ' N ' F4 F5 F7 F9 'Shift+1..4' F12 Tab Backspace 'left stick' 'volume down / up' F11 Escape \
              'Dropping a cartridge' "I J K L  *the second controller's joystick" \
              "Q W E R  *the second controller's buttons 1-4" 'second game controller\|the second one the' \
              '65,536 bytes'; do
    grep -q -- "$word" "$work/out.txt" || fail "--help does not mention $word"
  done
  run 0 --version
  grep -q '^afterglow [0-9][0-9.]*$' "$work/out.txt" || fail "--version printed: $(cat "$work/out.txt")"

  head -c 100 /dev/zero > "$work/short.bin"
  : > "$work/empty.bin"
  head -c 65537 /dev/zero > "$work/large.bin"
  mkdir -p "$work/folder.bin"
  "$asm" "$source" -o "$work/line.bin" --origin 0xE000 --size 8192 || fail "cannot assemble $source"
  "$asm" "$slot_sources/slot_system.asm" -o "$work/slot_system.bin" --origin 0xE000 --size 8192 ||
    fail "cannot assemble slot_system.asm"
  "$asm" "$slot_sources/slot_test.asm" -o "$work/slot_test.bin" --origin 0 --size 0x123 ||
    fail "cannot assemble slot_test.asm"
  while IFS='|' read -r name args message; do
    # shellcheck disable=SC2086
    run 2 $args
    grep -qF -- "$message" "$work/err.txt" || fail "$name: message was: $(cat "$work/err.txt")"
    [ ! -s "$work/out.txt" ] || fail "$name: started before refusing: $(cat "$work/out.txt")"
  done <<CASES
missing system ROM|--system $work/none.bin|afterglow: cannot read ROM image $work/none.bin: No such file or directory
system ROM of the wrong size|--system $work/short.bin|afterglow: ROM image $work/short.bin is 100 bytes; a system ROM image must be exactly 8192 bytes
system ROM that is a folder|--system=$work/folder.bin|afterglow: cannot read ROM image $work/folder.bin: Is a directory
system ROM not named|--system|afterglow: --system needs a file name
system ROM twice|--system $work/short.bin --system $work/short.bin|afterglow: --system given twice
empty cartridge|$work/empty.bin|afterglow: cartridge $work/empty.bin is empty
cartridge of 65,537 bytes|$work/large.bin|afterglow: cartridge $work/large.bin is 65537 bytes; the cartridge slot takes at most 65536 bytes (two banks of 32768)
cartridge that is a folder|$work/folder.bin|afterglow: cannot read cartridge $work/folder.bin: Is a directory
missing cartridge|$work/none.bin|afterglow: cannot read cartridge $work/none.bin: No such file or directory
unreadable cartridge|/proc/self/mem|afterglow: cannot read cartridge /proc/self/mem: Input/output error
bad cartridge beside a good system ROM|--system $work/line.bin $work/empty.bin|afterglow: cartridge $work/empty.bin is empty
unknown option|--nope|afterglow: unknown option '--nope'
two cartridges|$work/short.bin $work/none.bin|more than one cartridge given
CASES

fi
. "$(dirname "$0")/../xvfb.sh"
xvfb_enter "$@"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$program" --exact --system "$work/line.bin" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }
xvfb_wait_window "$pid" "the program"
shot window
# Started with --exact: the 320x240 screen's lit part (its 195 left columns)
# at the largest whole scale that fits the window, centred. lit W H X Y
# counts lit pixels in a rectangle given in screen pixels.
read -r width height <<< "$(identify -format '%w %h' "$work/window.png")"
scale=$(( width / 195 < height / 240 ? width / 195 : height / 240 ))
[ "$scale" -ge 1 ] || fail "the window is only ${width}x${height}"
left=$(( (width - 195 * scale) / 2 ))
top=$(( (height - 240 * scale) / 2 ))
lit() {
  local crop="$(( $1 * scale ))x$(( $2 * scale ))+$(( left + $3 * scale ))+$(( top + $4 * scale ))"
  convert "$work/window.png" -crop "$crop" +repage -colorspace gray -threshold 25% -format '%[fx:round(mean*w*h)]' info:
}
# The line: screen row 120, columns 100-139.
line=$(lit 40 1 100 120)
[ "$line" -gt $(( 30 * scale * scale )) ] || fail "the image's line is not on the screen ($line lit pixels)"
# Where the built-in game writes its name, MOONDROP, nothing is lit.
title=$(lit 110 15 42 53)
[ "$title" -lt 20 ] || fail "the built-in game runs instead ($title lit pixels where its title goes)"
kill "$pid"
wait "$pid" 2>/dev/null

# A system ROM and a cartridge: the cartridge's stroke (row 120 from column
# 97, 70 pixels long) and its file's name in the title bar.
"$program" --exact --system "$work/slot_system.bin" "$work/slot_test.bin" > "$work/stdout.txt" 2> "$work/stderr.txt" &
pid=$!
xvfb_wait_window "$pid" "the cartridge run"
name=$(xdotool getwindowname "$window")
[ "$name" = "Afterglow - slot_test.bin" ] || fail "the title bar reads '$name', not the cartridge's name"
shot window
stroke=$(lit 60 1 100 120)
[ "$stroke" -gt $(( 45 * scale * scale )) ] || fail "the cartridge's stroke is not on the screen ($stroke lit pixels)"
kill "$pid"
wait "$pid" 2>/dev/null
echo "command-line test passed: the image's line lit ($line pixels), no title ($title), the cartridge's stroke ($stroke)"
