#!/usr/bin/env bash
# The benchmarks' own set-up: installs what they need when it is missing (the build's packages,
# Google Benchmark, the peers some are measured beside: Dear ImGui, SDL_ttf and pixman, and Xvfb and
# xdotool for the window measures), then configures and builds every benchmark (Release, no tests).
#
#   bench/setup.sh [BUILD_DIR]      (default: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORBIVANE_BENCH=ON -DORBIVANE_TESTS=OFF "${LAUNCHER_OPTIONS[@]}"
cmake --build "$build" -j"$(nproc)"
