#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each (default 30), after replaying its committed corpus
# (fuzz/corpus/<target>/) as a regression set. Builds the fuzzing build first (clang-14, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) when needed. New inputs the fuzzer finds go to a
# scratch folder in the build, not into the committed corpus; crash inputs go to <build>/artifacts/.
# Prints one line per target (executions, corpus sizes) and exits non-zero when any target fails.
#
#   fuzz/run.sh 30                  # every target, 30 s each
#   fuzz/run.sh 0                   # the committed corpora only
#   fuzz/run.sh 60 fuzz_layout      # one target
#
# ORBIVANE_FUZZ_BUILD overrides the build folder (default: build-fuzz beside fuzz/).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-30}
shift || true
build=${ORBIVANE_FUZZ_BUILD:-$root/build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_records fuzz_font_read fuzz_png fuzz_layout fuzz_textfield fuzz_galaxy fuzz_blendrow fuzz_font_face)
fi

if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -DORBIVANE_FUZZ=ON \
    -DORBIVANE_WINDOW=OFF -DORBIVANE_TESTS=OFF >/dev/null || exit 1
fi
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null || {
  echo "fuzz build failed" >&2
  exit 1
}

count_files() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# UndefinedBehaviorSanitizer reports count as crashes.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=0
for t in "${targets[@]}"; do
  corpus=$here/corpus/$t
  scratch=$build/scratch/$t
  artifacts=$build/artifacts
  log=$build/logs/$t.log
  mkdir -p "$corpus" "$scratch" "$artifacts" "$(dirname "$log")"
  if [ "$seconds" -eq 0 ]; then
    limit=(-runs=0)
  else
    limit=(-max_total_time="$seconds")
  fi
  # The first folder receives new inputs; the committed corpus is only read.
  "$build/fuzz/$t" "${limit[@]}" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$scratch" "$corpus" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  verdict=ok
  if [ $status -ne 0 ]; then
    verdict="FAILED (exit $status, log $log)"
    failed=1
  fi
  printf '%-16s %10s executions  corpus %4d committed + %5d found  %s\n' "$t" "${runs:-?}" \
    "$(count_files "$corpus")" "$(count_files "$scratch")" "$verdict"
  if [ $status -ne 0 ]; then
    grep -E 'ERROR|check failed|runtime error|Test unit written' "$log" | head -5 | sed 's/^/    /'
  fi
done
exit $failed
