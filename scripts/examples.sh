#!/usr/bin/env bash
# The library as a user meets it. Installs a build (component dev) into a temporary prefix, then:
# compiles every installed header on its own against that prefix (with decoys of their names first
# on the include path), and a program with its own image/pixmap.h; configures and builds examples/
# as a separate CMake project that finds Orbivane through CMAKE_PREFIX_PATH only, and runs the
# examples' tests; builds blend-gallery with pkg-config alone and checks that it draws the same
# contact sheet. Prints one TAP line per check and per test of the examples, then the plan; exits
# 1 when any failed.
#
#   scripts/examples.sh [BUILD_DIR]      (default: build, as ./test.sh leaves it)
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/tap.sh
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# check NAME COMMAND...: runs the command quietly, shows its output when it fails.
check() {
  local name=$1
  shift
  if "$@" >"$work/log" 2>&1; then
    tap_ok "$name"
  else
    tap_note "$(cat "$work/log")"
    tap_not_ok "$name" "its output is above"
    return 1
  fi
}

# Every installed header compiles on its own, with a decoy of every installed header's name first
# on the include path: a header that reached one of its neighbours through the include path rather
# than relative to itself would get the decoy, whose #error says which. Each says its threading
# rule in its opening comment.
headers_compile_alone() {
  local root=$prefix/include/orbivane decoys=$work/decoys h n=0
  for h in $(cd "$root" && find . -name '*.h' | sed 's|^\./||' | sort); do
    mkdir -p "$decoys/$(dirname "$h")"
    printf '#error "a user header %s stood in for the library one"\n' "$h" >"$decoys/$h"
  done
  for h in $(cd "$root" && find . -name '*.h' | sed 's|^\./||' | sort); do
    printf '#include "%s"\n' "$root/$h" >"$work/one.cpp"
    c++ -std=c++20 -fsyntax-only -I"$decoys" -I"$root" "$work/one.cpp" || { echo "$h does not compile alone"; return 1; }
    grep -q '^// Threads: ' "$root/$h" || { echo "$h says nothing of threads"; return 1; }
    n=$((n + 1))
  done
  echo "$n headers"
  [ "$n" -gt 0 ]
}

# A program with an image/pixmap.h of its own, found first, uses it beside the library's font.h
# (which needs the library's pixmap.h), and builds and runs.
own_header_beside_ours() {
  local app=$work/own-header
  mkdir -p "$app/image"
  cat >"$app/image/pixmap.h" <<'CPP'
#pragma once
struct userpicture { int side = 7; };
CPP
  cat >"$app/main.cpp" <<'CPP'
#include "image/pixmap.h"
#include "font/font.h"
int main() {
  userpicture mine;
  orbivane::Pixmap ours(2, 3, orbivane::PixelFormat::RGBA8888);
  return mine.side == 7 && ours.Width() == 2 ? 0 : 1;
}
CPP
  # shellcheck disable=SC2046
  c++ -std=c++20 -Wall -Wextra -I"$app" "$app/main.cpp" \
    $(PKG_CONFIG_PATH=$(pc_dir) pkg-config --cflags --libs orbivane-font) -o "$app/app" && "$app/app"
}

pc_dir() {
  dirname "$(find "$prefix" -name orbivane-font.pc | head -1)"
}

examples_configure() {
  cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" -DORBIVANE_EXAMPLE_TESTS=ON \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_BUILD_TYPE=Release "${LAUNCHER_OPTIONS[@]}" || return 1
  # The package found must be the one just installed.
  grep -q "^Orbivane_DIR:PATH=$prefix/" "$work/examples/CMakeCache.txt"
}

# A project asking for the components without a window, with SDL2 and OpenGL made unfindable,
# configures; one asking for the next major version does not.
package_requests() {
  mkdir -p "$work/request"
  cat >"$work/request/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(request LANGUAGES CXX)
find_package(Orbivane ${WANT} CONFIG REQUIRED COMPONENTS font colour headless)
if(TARGET SDL2::SDL2 OR TARGET OpenGL::GL OR NOT TARGET Orbivane::headless)
  message(FATAL_ERROR "wrong targets")
endif()
CMAKE
  local common=(-S "$work/request" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON)
  cmake "${common[@]}" -B "$work/request/ok" -DWANT=1.0 || return 1
  if cmake "${common[@]}" -B "$work/request/major" -DWANT=2.0; then
    echo "version 2.0 was accepted"
    return 1
  fi
}

# A misspelt component fails the configure with a message naming it and the components there are.
unknown_component() {
  mkdir -p "$work/misspelt"
  cat >"$work/misspelt/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(misspelt LANGUAGES CXX)
find_package(Orbivane CONFIG REQUIRED COMPONENTS font widget)
CMAKE
  local out
  if out=$(cmake -S "$work/misspelt" -B "$work/misspelt/build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF 2>&1); then
    echo "the component widget was accepted"
    return 1
  fi
  echo "$out"
  # CMake wraps long messages: compare with the line breaks and indents taken out.
  out=$(echo "$out" | tr -s ' \n' ' ')
  [[ $out == *"no such component: widget"* && $out == *"runtime"*"font"*"widgets"* ]]
}

pkg_config_build() {
  PKG_CONFIG_PATH=$(pc_dir)
  export PKG_CONFIG_PATH
  pkg-config --exact-version="$(sed -n 's/^project(orbivane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" \
    orbivane-font || { echo "orbivane-font.pc has the wrong version"; return 1; }
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -Iexamples/blend-gallery examples/blend-gallery/blend_gallery.cpp \
    $(pkg-config --cflags --libs orbivane-font orbivane-colour) -o "$work/blend-gallery-pc" || return 1
  "$work/blend-gallery-pc" "$work/pc.png" && "$work/examples/blend-gallery" "$work/cmake.png" &&
    cmp "$work/pc.png" "$work/cmake.png"
}

if ! cmake --install "$build" --prefix "$prefix" --component dev >"$work/log" 2>&1; then
  tap_note "$(cat "$work/log")"
  tap_not_ok "the library installs from $build" "its output is above"
  tap_end
  exit 1
fi
check "installed headers compile on their own" headers_compile_alone
check "a program's own image/pixmap.h beside the library's headers" own_header_beside_ours
check "the font tool installs with the library and reads the game's font" \
  bash -c '"$1"/bin/orbivane-font info assets/vemofont.ift | grep -q "Fixed 9x18"' _ "$prefix"
check "the package: components without SDL2 or GL, and its version" package_requests
check "the package: an unknown component is named with the known ones" unknown_component
if check "examples configure against the installed package only" examples_configure &&
   check "examples build" cmake --build "$work/examples" -j"$(nproc)"; then
  ctest --test-dir "$work/examples" --output-on-failure --no-tests=error -j"$(nproc)" \
    --output-junit results.xml | tap_note
  status=${PIPESTATUS[0]}
  tap_lines python3 scripts/results.py junit "$work/examples/results.xml" --prefix "examples: "
  [ "$status" -eq 0 ] || [ "$tap_failed" -gt 0 ] || tap_not_ok "examples' tests" "ctest exited with status $status"
  check "blend-gallery built with pkg-config alone draws the same sheet" pkg_config_build
fi
tap_end
