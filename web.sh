#!/usr/bin/env bash
# The game in a browser tab.
#   ./web.sh          builds the page into build-web/page/ (index.html, orbivane.js, orbivane.wasm),
#                     installing emscripten and the npm packages when missing
#   ./web.sh serve    serves that folder on 127.0.0.1 (port 8080, or $PORT) and prints the URL;
#                     HOST=0.0.0.0 (or this machine's address) serves it to a phone on the same network
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = serve ]; then
  [ -f build-web/page/index.html ] || { echo "web.sh: no page yet; run ./web.sh first" >&2; exit 1; }
  port=${PORT:-8080}
  host=${HOST:-127.0.0.1}
  echo "Orbivane: http://$host:$port/"
  exec python3 -m http.server "$port" --bind "$host" --directory build-web/page
fi
source scripts/packages.sh
bash web/setup.sh
# NOTE: emscripten's JS optimiser finds acorn only through NODE_PATH; node 18+ cannot be its
# cross-compiling emulator with the flag emcmake adds, so plain node is named.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DORBIVANE_TESTS=OFF -DORBIVANE_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" "${LAUNCHER_OPTIONS[@]}" >/dev/null
cmake --build build-web -j2 --target orbivane_page
echo "Built build-web/page/: ./web.sh serve to play"
