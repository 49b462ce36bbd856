#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each (default 30), after replaying its committed corpus
# (fuzz/corpus/<target>/) as a regression set. Builds the fuzzing build first (clang-14, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) when needed. New inputs the fuzzer finds go to a
# scratch folder in the build, not into the committed corpus; crash inputs go to <build>/artifacts/.
# Prints one TAP line per target (executions, corpus sizes), then the plan; exits non-zero when any
# target fails.
#
#   fuzz/run.sh 30                  # every target, 30 s each
#   fuzz/run.sh 0                   # the committed corpora only
#   fuzz/run.sh 60 fuzz_layout      # one target
#
# ORBIVANE_FUZZ_BUILD overrides the build folder (default: build-fuzz beside fuzz/).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
source "$root/scripts/packages.sh"
source "$root/scripts/tap.sh"
seconds=${1:-30}
shift || true
build=${ORBIVANE_FUZZ_BUILD:-$root/build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_records fuzz_font_read fuzz_font_set fuzz_png fuzz_layout fuzz_textfield fuzz_galaxy fuzz_blendrow
           fuzz_font_face fuzz_board_request fuzz_settings fuzz_replay)
fi

if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi

# Configured each time with every option named, so that nothing cached from before changes the build.
mkdir -p "$build"
if ! CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DORBIVANE_FUZZ=ON -DORBIVANE_WINDOW=OFF -DORBIVANE_TESTS=OFF -DORBIVANE_BENCH=OFF \
       -DORBIVANE_SANITIZE=OFF "${LAUNCHER_OPTIONS[@]}" >"$build/build.log" 2>&1 ||
   ! cmake --build "$build" -j2 --target "${targets[@]}" >>"$build/build.log" 2>&1; then
  tail -40 "$build/build.log" | tap_note
  tap_not_ok "fuzz build" "see the messages above"
  tap_end
  exit 1
fi

count_files() { find "$1" -maxdepth 1 -type f 2>/dev/null | wc -l; }

# UndefinedBehaviorSanitizer reports count as crashes.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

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
  what=$(printf '%-16s %10s executions, corpus %4d committed + %5d found' "$t" "${runs:-?}" \
    "$(count_files "$corpus")" "$(count_files "$scratch")")
  if [ $status -eq 0 ]; then
    tap_ok "$what"
  else
    grep -E 'ERROR|check failed|runtime error|Test unit written' "$log" | head -5 | tap_note
    tap_not_ok "$what" "exit $status, log $log"
  fi
done
tap_end
