#!/usr/bin/env bash
# The layers hold: checks every #include "..." in the tree against the rules
# docs/architecture.md gives, and names each one that breaks a rule.
#   - frontend/ enters the console only through hardware/machine.h: no chip
#     header (cpu/, sound/, hardware/ other than machine.h), nothing from
#     tools/ (the PNG encoder, tools/png/png.h, is a file-format library
#     the screenshots use, and the one exception);
#   - frontend/ in floors: a file includes front-end headers of lower floors
#     and its own header only, so there is no circle;
#   - the VIA knows nothing of the frame scheduler (the bus calls frame_sync);
#   - the rasterizer knows nothing of the hardware.
# Usage: layering_test.sh SOURCE_DIR
set -u
root=${1:?usage: layering_test.sh SOURCE_DIR}
cd "$root" || exit 2
faults=0
fault() {
  echo "layering: $1"
  faults=$((faults + 1))
}

# The front end's floors (docs/architecture.md), by file name without extension.
floor_of() {
  case $1 in
    frontend | crc32 | file_replace) echo 1 ;;
    state | rom_image | screenshot | analog | input_script | frame_hash) echo 2 ;;
    rewind) echo 3 ;;
    core) echo 4 ;;
    actions) echo 5 ;;
    loop) echo 6 ;;
    main | web_main | libretro_main) echo 7 ;;
    *) echo "" ;;
  esac
}

# Every quoted include of a file: "line-number include-path".
includes() { grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1 \2/'; }

checked=0
for file in frontend/*.cpp frontend/*.h; do
  name=$(basename "$file")
  stem=${name%.*}
  floor=$(floor_of "$stem")
  [ -n "$floor" ] || fault "$file: a front-end file of no floor (add it to docs/architecture.md and this test)"
  while read -r line path; do
    [ -n "$path" ] || continue
    checked=$((checked + 1))
    case $path in
      hardware/machine.h | platform/* | display/*) ;;
      tools/png/png.h) ;;
      cpu/* | sound/* | hardware/*) fault "$file:$line includes the chip header $path (the machine is the door: hardware/machine.h)" ;;
      tools/*) fault "$file:$line includes $path from tools/" ;;
      frontend/*)
        other=$(basename "$path")
        other=${other%.*}
        [ "$other" = "$stem" ] && continue
        other_floor=$(floor_of "$other")
        if [ -z "$other_floor" ]; then
          fault "$file:$line includes $path, a front-end file of no floor"
        elif [ -n "$floor" ] && [ "$other_floor" -ge "$floor" ]; then
          fault "$file:$line (floor $floor) includes $path (floor $other_floor): only lower floors"
        fi
        ;;
      *) fault "$file:$line includes $path, which the front end has no business with" ;;
    esac
  done < <(includes "$file")
done

for file in hardware/via.h hardware/via.cpp; do
  while read -r line path; do
    [ "$path" = hardware/frame.h ] && fault "$file:$line includes hardware/frame.h (the bus brings the scheduler up to date)"
  done < <(includes "$file")
done
for file in display/raster.h display/raster.cpp; do
  while read -r line path; do
    case $path in hardware/* | cpu/* | sound/*) fault "$file:$line includes $path (the rasterizer's scale is in its own header)" ;; esac
  done < <(includes "$file")
done

# A check that read nothing would pass whatever the tree holds.
if [ "$checked" -lt 50 ]; then
  echo "layering: only $checked front-end includes found under $root/frontend"
  exit 1
fi
if [ "$faults" -ne 0 ]; then
  echo "layering: $faults include(s) break the layers"
  exit 1
fi
echo "layering: $checked front-end includes keep to their floors"
