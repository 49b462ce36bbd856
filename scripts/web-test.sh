#!/usr/bin/env bash
# The browser build's tests, a stage of test.sh: the unit suite compiled with emscripten and run
# under node (wasm32: 32-bit size_t and pointers), then the page in Debian's headless Chromium
# (web/tests/), its galaxies compared with the desktop build's. Needs the desktop build in build/
# (test.sh's first stage) for orbivane-worlds-json. Prints one "NAME ok" or "NAME FAILED" line per
# test.
set -uo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT

if ! bash web/setup.sh >"$log" 2>&1; then
  cat "$log"; echo "web set-up FAILED"; exit 1
fi
export NODE_PATH=/usr/share/nodejs
if ! emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
       -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >"$log" 2>&1 ||
   ! cmake --build build-wasm -j2 >"$log" 2>&1; then
  tail -40 "$log"; echo "web build FAILED"; exit 1
fi

# The unit suite under node: ctest's verdicts as ok / FAILED lines (skipped tests print nothing).
ctest --test-dir build-wasm -j2 --output-on-failure >"$log" 2>&1
grep -E '\*\*\*|Failed|Exception|Timeout' "$log" | grep -v '^[0-9]*% tests' | head -40
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*\** *\(Passed\|Failed\|Exception\|Timeout\|Not Run\).*/wasm \1 \2/p' "$log" |
  sed 's/ Passed$/ ok/; s/ \(Failed\|Exception\|Timeout\|Not Run\)$/ FAILED/'
grep -q 'tests passed' "$log" || echo "wasm unit suite FAILED (no test ran)"

# The page in Chromium, against the desktop build's galaxies.
if ! cmake --build build -j2 --target orbivane-worlds-json >"$log" 2>&1; then
  tail -20 "$log"; echo "desktop orbivane-worlds-json FAILED"; exit 1
fi
ORBIVANE_PAGE_DIR=build-wasm/page ORBIVANE_WORLDS_JSON=build/web/orbivane-worlds-json \
  node --test --test-reporter=tap --test-timeout=300000 web/tests/ >"$log" 2>&1
grep -E '# page:|^ +(error|expected|actual|message):' "$log" | head -40
sed -n 's/^ok [0-9]* - \(.*\)/browser: \1 ok/p; s/^not ok [0-9]* - \(.*\)/browser: \1 FAILED/p' "$log"
grep -qE '^(not )?ok ' "$log" || { tail -30 "$log"; echo "browser tests FAILED (none ran)"; }
