#!/usr/bin/env bash
# Builds the Debian packages (the game, and the library's liborbivane-dev with its API reference)
# in a build folder of its own (default build-deb), with Debian's hardening build flags and without
# the tests, and prints the path of each package made.
#   packaging/build-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" >&2
dir=${1:-build-deb}

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# NOTE: the prefix the package installs to, so that libraries go to Debian's multiarch folder.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DORBIVANE_TESTS=OFF -DORBIVANE_WINDOW=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DORBIVANE_BENCH=OFF -DORBIVANE_FUZZ=OFF -DORBIVANE_SANITIZE=OFF -DORBIVANE_DOCS=ON \
  "${LAUNCHER_OPTIONS[@]}" >&2
cmake --build "$dir" -j"$(nproc)" >&2
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$PWD/$dir"/*.deb
