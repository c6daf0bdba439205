#!/bin/bash
# Without any display the emulator says so and exits non-zero, rather than
# running with no window.
program=$1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 10 "$program" 2>&1)
rc=$?
if [ $rc -eq 0 ] || [ $rc -eq 124 ]; then echo "FAIL: exit status $rc"; echo "$out"; exit 1; fi
echo "$out" | grep -q '^afterglow: cannot open a display' || { echo "FAIL: no clear message"; echo "$out"; exit 1; }
echo "no-display test passed (exit $rc)"
