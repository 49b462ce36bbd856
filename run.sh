#!/usr/bin/env bash
# Builds the game (installing missing Debian packages first) and runs it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIVANE_WINDOW=ON "${LAUNCHER_OPTIONS[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target orbivane
exec ./build/game/orbivane
