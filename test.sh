#!/usr/bin/env bash
# Installs the Debian packages every stage needs when they are missing, then builds and runs every
# test, stage by stage:
#   unit        the unit tests, the scripts' tests and the real-window tests (each under its own
#               Xvfb), in build/
#   examples    examples/ built and tested against an installed copy of the library
#               (scripts/examples.sh; needs build/)
#   sanitizers  the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, in
#               build-asan/
#   fuzz        every fuzz target over its committed corpus, then fuzzed for 30 seconds (fuzz/run.sh)
#   package     the Debian packages built and checked as a user meets them (packaging/check-deb.sh)
#   web         the browser build: the unit tests under node, the page in headless Chromium
#               (scripts/web-test.sh; needs build/)
#
#   ./test.sh                   every stage
#   ./test.sh unit examples     only these; the others are named as left out
#
# ORBIVANE_SKIP_<STAGE>=1 (e.g. ORBIVANE_SKIP_FUZZ=1) leaves a stage out as well;
# ORBIVANE_FUZZ_SECONDS=N changes the fuzzing time. The last line reads
# "N passed, N failed, N skipped", then the stages left out, if any; the status is 0 when nothing
# failed. Skipped tests are listed above it.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/tap.sh
source scripts/stages.sh

stages=(unit examples sanitizers fuzz package web)
for stage in "$@"; do
  if [[ " ${stages[*]} " != *" $stage "* ]]; then
    echo "usage: $0 [STAGE...]   (stages: ${stages[*]})" >&2
    exit 2
  fi
done

wanted=("$@")

# chosen STAGE: whether to run it; else it is recorded as left out.
chosen() {
  local var
  var=ORBIVANE_SKIP_$(tr '[:lower:]' '[:upper:]' <<<"$1")
  if [ "${!var:-0}" = 1 ]; then
    leave_out "$1" "$var=1"
    return 1
  fi
  if [ ${#wanted[@]} -gt 0 ] && [[ " ${wanted[*]} " != *" $1 "* ]]; then
    leave_out "$1" "not named"
    return 1
  fi
}

if ! bash scripts/deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" \
       "${WEB_PACKAGES[@]}" || ! { command -v npm >/dev/null || bash scripts/deps.sh "$NPM_PACKAGE"; }; then
  echo "== set-up: installing the packages failed"
  failed=1
  summary
  exit 1
fi

# Every configure names each of its options, so that nothing an earlier configure of the same folder
# left in its cache (test folders narrowed, the window left out, a compiler launcher) changes what
# is tested.
common=(-DORBIVANE_TESTS=ON -DORBIVANE_TEST_DIRS=all -DORBIVANE_BENCH=OFF -DORBIVANE_FUZZ=OFF
        -DORBIVANE_WERROR=ON -DORBIVANE_DOCS=OFF "${LAUNCHER_OPTIONS[@]}")
native=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIVANE_WINDOW=ON -DORBIVANE_SANITIZE=OFF "${common[@]}")
asan=(-DCMAKE_BUILD_TYPE=Debug -DORBIVANE_WINDOW=OFF -DORBIVANE_SANITIZE=ON "${common[@]}")

# build_stage DIR OPTIONS...: configures and builds DIR, reported as one test.
build_stage() {
  local dir=$1
  shift
  tap_count=0 tap_failed=0
  if cmake -S . -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j"$(nproc)"; then
    tap_ok "$dir configured and built"
  else
    tap_not_ok "$dir configured and built" "see the messages above"
  fi
  tap_end
}

# native_build: build/ (which the examples and the browser stage use too), built once.
native_state=
native_build() {
  if [ -z "$native_state" ]; then
    run_stage "build/" build_stage build "${native[@]}"
    native_state=$?
  fi
  return "$native_state"
}

# with_build STAGE: whether build/ is there for the stage; when it failed, the stage is left out.
with_build() {
  native_build && return 0
  leave_out "$1" "build/ failed"
  return 1
}

if chosen unit && with_build unit; then
  run_ctest "unit and window tests" build
fi
if chosen examples && with_build examples; then
  run_stage "examples against the installed library" scripts/examples.sh build
fi
if chosen sanitizers && run_stage "build-asan/" build_stage build-asan "${asan[@]}"; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "unit tests under ASan and UBSan" build-asan
fi
if chosen fuzz; then
  run_stage "fuzz targets" fuzz/run.sh "${ORBIVANE_FUZZ_SECONDS:-30}"
fi
if chosen package; then
  run_stage "Debian package" packaging/check-deb.sh
fi
if chosen web && with_build web; then
  run_stage "browser build" scripts/web-test.sh
fi
summary
