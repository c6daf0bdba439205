# Sourced by the tests that run the program in a real window: xvfb_enter
# runs the calling script again inside a fresh Xvfb, and returns once it is
# running there. A display that does not answer is the server's fault, not
# the program's: the script is run again in another server, up to three
# times, before the test fails.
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
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
    status=$?
    [ "$status" -eq 75 ] || exit "$status"
    echo "Xvfb gave a display that does not answer (attempt $attempt of 3)" >&2
    sleep 1
  done
  echo "FAIL: no working Xvfb display in three attempts"
  exit 1
}
