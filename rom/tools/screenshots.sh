#!/bin/sh
# Makes docs/images/{title,play,test_screen}.png, the vector pictures as the
# desktop's window shows them, and title_exact.png, the exact 320x240 screen,
# with the headless runner.
# Usage, from the repository root after building afterglow-run:
#   rom/tools/screenshots.sh [build/tools/runner/afterglow-run]
set -e
run=${1:-build/tools/runner/afterglow-run}
size=${SCREENSHOT_SIZE:-396x492}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p docs/images
# The title after three seconds, as a vector picture and as the exact screen.
"$run" --frames 150 --render vector --size "$size" --png docs/images/title.png > /dev/null
"$run" --frames 150 --png docs/images/title_exact.png > /dev/null
# A game: started with button 2, turned left, then thrusting.
printf '60 b2\n61 none\n150 left\n156 none\n200 b1\n230 none\n' > "$tmp/play.in"
"$run" --frames 228 --input "$tmp/play.in" --render vector --size "$size" --png docs/images/play.png > /dev/null
# The test screen: buttons 1 and 4 held from the start.
printf '1 b1 b4\n' > "$tmp/test.in"
"$run" --frames 40 --input "$tmp/test.in" --render vector --size "$size" --png docs/images/test_screen.png > /dev/null
echo "docs/images: title.png play.png test_screen.png ($size) title_exact.png (320x240)"
