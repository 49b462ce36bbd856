#!/usr/bin/env bash
# The browser build's tests, a stage of test.sh: the unit suite compiled with emscripten and run
# under node (wasm32: 32-bit size_t and pointers), then the page in Debian's headless Chromium
# (web/tests/), its galaxies compared with the desktop build's. Needs the desktop build in build/
# (test.sh's first stage) for orbivane-worlds-json. Prints one TAP line per test, then the plan;
# exits 1 when any test failed, ctest or node failed, or node's report breaks off before its plan.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/tap.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# step NAME COMMAND...: a step that must succeed for the tests to run; its messages when it fails.
step() {
  local name=$1
  shift
  tap_note "$name ..."
  if ! "$@" >"$log" 2>&1; then
    tail -40 "$log" | tap_note
    tap_not_ok "$name" "see the messages above"
    tap_end
    exit 1
  fi
}

step "web set-up" bash web/setup.sh
export NODE_PATH=/usr/share/nodejs
# Every option named, so that nothing an earlier configure of build-wasm/ cached changes the build.
step "web build configured" emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release \
  -DORBIVANE_TESTS=ON -DORBIVANE_TEST_DIRS=all -DORBIVANE_BENCH=OFF -DORBIVANE_WERROR=ON \
  "${LAUNCHER_OPTIONS[@]}" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)"
step "web build" cmake --build build-wasm -j2

# The unit suite under node: ctest's verdicts, from its JUnit file.
tap_note "the unit suite under node ..."
rm -f build-wasm/results.xml
ctest --test-dir build-wasm -j2 --output-on-failure --no-tests=error --output-junit results.xml >"$log" 2>&1
status=$?
grep -E '\*\*\*|Failed|Exception|Timeout' "$log" | grep -v '^[0-9]*% tests' | head -40 | tap_note
failures=$tap_failed
tap_lines python3 scripts/results.py junit build-wasm/results.xml --prefix "wasm "
if [ "$status" -ne 0 ] && [ "$tap_failed" -eq "$failures" ]; then
  tap_not_ok "wasm unit suite" "ctest exited with status $status"
fi

# The page in Chromium, against the desktop build's galaxies (and its game, which checks the page's
# replays); node's TAP checked against its plan.
step "desktop orbivane-worlds-json, board and game" cmake --build build -j2 --target orbivane-worlds-json board_test_server \
  orbivane
# page_tests FILE...: the page tests in FILE... in Chromium; node's TAP checked against its plan.
page_tests() {
  ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_WORLDS_JSON=build/web/orbivane-worlds-json \
    ORBIVANE_BOARD_SERVER=build/tests/board/board_test_server ORBIVANE_GAME=build/game/orbivane \
    node --test --test-reporter=tap --test-timeout=300000 "$@" >"$log" 2>&1
  local status=$?
  grep -E '# page:|^ +(error|expected|actual|message):' "$log" | head -40 | tap_note
  local failures=$tap_failed
  tap_lines python3 scripts/results.py tap "$log" --prefix "browser: "
  if [ "$status" -ne 0 ] && [ "$tap_failed" -eq "$failures" ]; then
    tail -30 "$log" | tap_note
    tap_not_ok "browser tests" "node exited with status $status"
  fi
}
tap_note "the page in Chromium ..."
mapfile -t files < <(ls web/tests/*.test.mjs | grep -v '/board\.test\.mjs$')
page_tests "${files[@]}"
# NOTE: the page beside a shared board runs after the others, so that its browser and board add
# nothing to the load under which they time their input.
tap_note "the page with a shared board ..."
page_tests web/tests/board.test.mjs
tap_end
