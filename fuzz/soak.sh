#!/usr/bin/env bash
# Builds the fuzzing build when needed and runs the soak: the game on the headless backend for
# HOURS of virtual time (default 24) with a reproducible random player (SEED, default 1), under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, with the records on (every game
# won and its win kept) unless --no-records is given. Exits non-zero when memory in use grew over
# the last 90 % of the run, a sanitizer reported, a leak was found, or a win is missing from the
# records read back at the end.
#
#   fuzz/soak.sh                 # a day, seed 1: a few minutes of real time
#   fuzz/soak.sh 2 7             # two hours, seed 7
#   fuzz/soak.sh 2 7 --no-records
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ORBIVANE_FUZZ_BUILD:-$root/build-fuzz}

source "$root/scripts/packages.sh"
CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBIVANE_FUZZ=ON -DORBIVANE_WINDOW=OFF -DORBIVANE_TESTS=OFF -DORBIVANE_BENCH=OFF \
  -DORBIVANE_SANITIZE=OFF "${LAUNCHER_OPTIONS[@]}" >/dev/null || exit 1
cmake --build "$build" -j2 --target orbivane_soak >/dev/null || {
  echo "soak build failed" >&2
  exit 1
}
# A small quarantine keeps the resident set meaningful; leaks are checked at the end of the run.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$build/fuzz/orbivane_soak" "${1:-24}" "${2:-1}" ${3:+"$3"}
