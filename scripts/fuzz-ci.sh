#!/bin/bash
# Builds every libFuzzer target with clang (fuzz/, AFTERGLOW_FUZZ) and runs
# each for a short while: 60 s by default, FUZZ_SECONDS to change it. Each
# run starts from the target's saved inputs (the regression folders), so it
# first replays them and then searches on from there. A finding stops the
# script with status 1 and leaves the input under <build>/fuzz-artifacts/.
#
# Installs nothing: clang and libclang-rt-14-dev come from
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ > /dev/null; then
  echo "fuzz-ci: clang++ is not installed (scripts/install-deps.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi

echo "== Fuzz targets (clang, libFuzzer), ${seconds} s each"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAFTERGLOW_FUZZ=ON -DAFTERGLOW_DESKTOP=OFF -DAFTERGLOW_TESTS=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target afterglow-fuzz-all

# target | saved inputs | options
targets=(
  "afterglow-fuzz|tests/reliability/inputs|-max_len=8228 -len_control=0"
  "afterglow-fuzz-asm|fuzz/regressions/asm|-max_len=4096 -dict=fuzz/asm.dict"
  "afterglow-fuzz-input-script|fuzz/regressions/input-script|-max_len=4096"
  "afterglow-fuzz-rom-loader|fuzz/regressions/rom-loader|-max_len=8200 -len_control=0"
  "afterglow-fuzz-state-loader|fuzz/regressions/state-loader|-max_len=160000 -len_control=0"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for entry in "${targets[@]}"; do
  IFS='|' read -r target seeds options <<< "$entry"
  corpus="$work/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  log="$work/$target.log"
  # shellcheck disable=SC2086 # the options are separate words
  if "$build/fuzz/$target" $options -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds" > "$log" 2>&1; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log")
    echo "fuzz-ci: $target: ${runs:-no run count}, no finding"
  else
    echo "fuzz-ci: $target FAILED; its input is in $artifacts" >&2
    grep -E "ERROR|SUMMARY|==[0-9]+==|: runtime error|^assembler:|^input script:|^ROM loader:" "$log" | head -20 >&2 || true
    failed=1
  fi
done
exit $failed
