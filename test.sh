#!/usr/bin/env bash
# Builds everything (installing missing Debian packages first) and runs every test: the unit tests,
# the real-window tests under their own Xvfb, the examples built against an installed copy
# (scripts/examples.sh), the same unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, every fuzz target for 30 seconds after its committed corpus, the
# Debian package's checks (packaging/check-deb.sh), and the browser build's (scripts/web-test.sh).
# The last line reads "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" || exit 1

jobs=$(nproc)
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# run_suite NAME BUILD_DIR CMAKE_ARGS...: configure, build, run ctest, add up the counts.
run_suite() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  if ! cmake -S . -B "$dir" "$@" >/dev/null || ! cmake --build "$dir" -j"$jobs"; then
    echo "$name: build failed"
    failed=$((failed + 1))
    return
  fi
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$log"
  local total fails
  total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
  fails=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  if [ -z "$total" ]; then
    echo "$name: no test ran"
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}

# run_checks NAME COMMAND...: run a stage that prints one "CHECK ok" or "CHECK FAILED..." line per
# check; each line counts as a test, and a stage that prints neither counts as one failure.
run_checks() {
  local name=$1 ok bad
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  ok=$(grep -c ' ok$' "$log")
  bad=$(grep -c ' FAILED' "$log")
  [ $((ok + bad)) -eq 0 ] && bad=1
  passed=$((passed + ok))
  failed=$((failed + bad))
}

run_suite "unit and window tests" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${ORBIVANE_SKIP_EXAMPLES:-0}" != 1 ]; then
  # The installed library as a user meets it: examples/ built against a temporary prefix.
  scripts/examples.sh build 2>&1 | tee "$log"
  counts=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log" | tail -1)
  counts=${counts:-0 1}  # no summary line: count the stage as failed
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
fi
if [ "${ORBIVANE_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "unit tests under ASan and UBSan" build-asan -DCMAKE_BUILD_TYPE=Debug \
      -DORBIVANE_SANITIZE=ON -DORBIVANE_WINDOW=OFF
fi

if [ "${ORBIVANE_SKIP_FUZZ:-0}" != 1 ]; then
  # Every fuzz target replays its committed corpus, then fuzzes for 30 seconds; each counts as a test.
  run_checks "fuzz targets" fuzz/run.sh "${ORBIVANE_FUZZ_SECONDS:-30}"
fi

if [ "${ORBIVANE_SKIP_PACKAGE:-0}" != 1 ]; then
  # The Debian package: built, checked by lintian, extracted and tried; each check counts as a test.
  run_checks "Debian package" packaging/check-deb.sh
fi

if [ "${ORBIVANE_SKIP_WEB:-0}" != 1 ]; then
  # The browser build: the unit suite under node, the page in headless Chromium; each test counts.
  run_checks "browser build" scripts/web-test.sh
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
