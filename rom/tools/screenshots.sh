#!/bin/sh
# Makes docs/images/{title,play,test_screen}.png with the headless runner.
# Usage, from the repository root after building afterglow-run:
#   rom/tools/screenshots.sh [build/tools/runner/afterglow-run]
set -e
run=${1:-build/tools/runner/afterglow-run}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p docs/images
# The title after three seconds.
"$run" --frames 150 --png docs/images/title.png > /dev/null
# A game: started with button 2, turned left, then thrusting.
printf '60 b2\n61 none\n150 left\n156 none\n200 b1\n230 none\n' > "$tmp/play.in"
"$run" --frames 228 --input "$tmp/play.in" --png docs/images/play.png > /dev/null
# The test screen: buttons 1 and 4 held from the start.
printf '1 b1 b4\n' > "$tmp/test.in"
"$run" --frames 40 --input "$tmp/test.in" --png docs/images/test_screen.png > /dev/null
echo "docs/images: title.png play.png test_screen.png"
