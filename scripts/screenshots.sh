#!/usr/bin/env bash
# Regenerates the README's pictures (docs/screenshots/): builds the game, starts it under a private
# Xvfb, saves how to play, types a fixed seed, buys a few worlds and saves the seed prompt and the
# game in progress, then the win card of a galaxy won at once (scripts/screenshots.py, whose steps
# the window tests run too).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}" xvfb xauth xdotool imagemagick python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIVANE_WINDOW=ON "${LAUNCHER_OPTIONS[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target orbivane won_game
python3 scripts/screenshots.py build/game/orbivane docs/screenshots build/tests/window/won_game
