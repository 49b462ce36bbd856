# The Debian packages each command needs (sourced by the scripts that install or build). Every
# command a script calls comes from one of these, from a package they depend on, or from the base
# system; scripts/check-tools.py, a test of ./test.sh, holds the scripts to that.
BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libgl-dev libgl1-mesa-dri libx11-dev)
# The game's records of won games (SQLite, linked as the shared library).
BUILD_PACKAGES+=(libsqlite3-dev)
# The shared board (board/): HTTP through cpp-httplib, its database on SQLite or PostgreSQL (libpq).
BUILD_PACKAGES+=(libcpp-httplib-dev libpq-dev)
# orbivane-font reads TrueType, OpenType, PCF and BDF faces through FreeType.
BUILD_PACKAGES+=(libfreetype-dev)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils python3
               clang-14 libclang-rt-14-dev libfuzzer-14-dev)
# The board's tests start a PostgreSQL server of their own (tests/board/postgres.py).
TEST_PACKAGES+=(postgresql)
# The window tests give the X server a desktop's Xft.dpi resource (xrdb).
TEST_PACKAGES+=(x11-xserver-utils)
# The API reference (docs/api/), built by its test and by the package build.
TEST_PACKAGES+=(doxygen)
# The window tests read and fill the desktop's clipboard (xclip).
TEST_PACKAGES+=(xclip)
# The benchmarks (bench/setup.sh): Google Benchmark, the peers some are measured beside (Dear ImGui,
# SDL_ttf, pixman: for the benchmarks only, never linked into the library), and a private X server
# with xdotool for the window measures.
BENCH_PACKAGES=(libbenchmark-dev libimgui-dev libsdl2-ttf-dev libpixman-1-dev xvfb xauth xdotool python3)
# Building and checking the Debian package (packaging/build-deb.sh, packaging/check-deb.sh).
PACKAGE_PACKAGES=(dpkg-dev file gzip lintian desktop-file-utils man-db doxygen)
# The browser build (web.sh) and its tests (scripts/web-test.sh): emscripten, whose JS optimiser
# needs acorn, and Chromium for the browser tests; npm when the machine's nodejs has none of its
# own (Debian's has not).
WEB_PACKAGES=(emscripten node-acorn chromium)
NPM_PACKAGE=npm

# ccache makes rebuilds faster where it is installed; nothing needs it and the set-up does not
# install it. Every configure passes these, so that a build folder once configured with ccache
# builds on without it.
if command -v ccache >/dev/null; then
  LAUNCHER_OPTIONS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  LAUNCHER_OPTIONS=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi
