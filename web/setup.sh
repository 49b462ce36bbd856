#!/usr/bin/env bash
# Installs what the browser build needs when missing: emscripten and Chromium (Debian), and the npm
# packages pinned by web/package-lock.json (the PNG codec, esbuild, playwright-core) into
# web/node_modules. Used by web.sh and scripts/web-test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${WEB_PACKAGES[@]}"
command -v npm >/dev/null || bash scripts/deps.sh "$NPM_PACKAGE"
if ! cmp -s web/package-lock.json web/node_modules/.package-lock.json 2>/dev/null; then
  # The lock file pins every package; playwright-core drives the installed chromium and downloads
  # no browser of its own.
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp web/package-lock.json web/node_modules/.package-lock.json
fi
