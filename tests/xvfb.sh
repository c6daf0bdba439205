# Sourced by the tests that run the program in a real window: xvfb_enter
# runs the calling script again inside a fresh Xvfb, and returns once it is
# running there. A display that does not answer, to xdotool or to the
# program, is the server's fault, not the program's: the script is run
# again in another server, up to three times, before the test fails.
xvfb_enter() {
  if [ -n "${AFTERGLOW_IN_XVFB:-}" ]; then
    if ! xdotool getdisplaygeometry > /dev/null 2>&1; then
      echo "Xvfb's display $DISPLAY does not answer" >&2
      exit 75
    fi
    return 0
  fi
  export AFTERGLOW_IN_XVFB=1
  local attempt status
  for attempt in 1 2 3; do
    # A display number of its own, not the one the last test's server may
    # still be letting go of.
    xvfb-run -n $((100 + RANDOM % 400)) -a -s "-screen 0 1280x1024x24" "$0" "$@"
    status=$?
    [ "$status" -eq 75 ] || exit "$status"
    echo "Xvfb gave a display that does not answer (attempt $attempt of 3)" >&2
    sleep 1
  done
  echo "FAIL: no working Xvfb display in three attempts"
  exit 1
}

# What the window scripts share once inside: each keeps its files in $work
# (the program's output in stdout.txt and stderr.txt) and has its own fail.

# xvfb_wait_window PID WHAT: waits, up to 30 s, for a window named
# Afterglow... and the program's first timing report (100 frames shown);
# sets `window`. WHAT names the run in the message if the program ends.
xvfb_wait_window() {
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --name '^Afterglow' 2>/dev/null | head -1)
    if [ -n "$window" ] && grep -q '^avg ticks: ' "$work/stdout.txt"; then return 0; fi
    if ! kill -0 "$1" 2>/dev/null; then
      if grep -q 'cannot open a display' "$work/stderr.txt"; then
        echo "$2 found no display at $DISPLAY: $(cat "$work/stderr.txt")" >&2
        exit 75
      fi
      fail "$2 ended early: $(cat "$work/stderr.txt")"
    fi
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window named Afterglow appeared"
  fail "no frames shown: $(cat "$work/stdout.txt")"
}

# shot NAME: the window as it is now, as $work/NAME.png.
shot() {
  xwd -silent -id "$window" > "$work/$1.xwd" || fail "xwd could not dump the window"
  convert "xwd:$work/$1.xwd" "$work/$1.png" || fail "cannot convert the screenshot"
}
