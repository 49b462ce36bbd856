#!/usr/bin/env bash
# Builds the Debian package (build-deb.sh) and checks it as a user would meet it: lintian, then the
# package extracted with dpkg-deb -x into a temporary folder and its programs, man pages, desktop
# entry and icons tried there. One TAP line per check ("ok - NAME" or "not ok - NAME: why"), then the
# plan; exit status 1 when any check failed.
#   packaging/check-deb.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/tap.sh
dir=${1:-build-deb}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ok() { tap_ok "$1"; }
bad() { tap_not_ok "$1" "$2"; }
# expect NAME WANT GOT: ok when the two texts are equal.
expect() {
  if [ "$2" = "$3" ]; then ok "$1"; else bad "$1" "expected \"$2\", got \"$3\""; fi
}
# check NAME COMMAND...: ok when the command succeeds; its output is shown when it does not.
check() {
  local name=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then ok "$name"; else bad "$name" "$(head -c 2000 "$tmp/out")"; fi
}

# ---- the package ---------------------------------------------------------------------------------
if ! packaging/build-deb.sh "$dir" >"$tmp/debs" 2>"$tmp/build.log"; then
  tail -30 "$tmp/build.log" | tap_note
  bad package.build "see the build log above"
  tap_end
  exit 1
fi
ok package.build
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$dir/orbivane_${version}_${arch}.deb"
if [ -f "$deb" ]; then ok package.name; else bad package.name "no $deb among: $(cat "$tmp/debs")"; tap_end; exit 1; fi

dev="$dir/liborbivane-dev_${version}_${arch}.deb"
if [ -f "$dev" ]; then ok dev.name; else bad dev.name "no $dev among: $(cat "$tmp/debs")"; fi
board="$dir/orbivane-board_${version}_${arch}.deb"
if [ -f "$board" ]; then ok board.name; else bad board.name "no $board among: $(cat "$tmp/debs")"; fi

# ---- lintian: no errors and no warnings that are not overridden ---------------------------------
for package in "$deb" "$dev" "$board"; do
  [ -f "$package" ] || continue
  name=$(dpkg-deb -f "$package" Package).lintian
  lintian --fail-on error,warning "$package" >"$tmp/lintian" 2>&1
  status=$?
  grep -v 'root privileges' "$tmp/lintian" | tap_note
  if [ $status -eq 0 ]; then ok "$name"; else bad "$name" "lintian status $status"; fi
done

# ---- the control fields ----------------------------------------------------------------------------
# Depends is computed from the programs by dpkg-shlibdeps: the libraries they link, each with the
# least version that has the symbols they use.
depends=$(dpkg-deb -f "$deb" Depends)
missing=""
for lib in libc6 libsdl2-2.0-0 libpng16-16 libsqlite3-0; do
  grep -Eq "(^|, )$lib \(>= [^)]+\)" <<<"$depends" || missing+=" $lib"
done
if [ -z "$missing" ]; then ok package.depends; else bad package.depends "no versioned$missing in: $depends"; fi
# liborbivane-dev: the development packages its files ask for, and what its font tool links.
if [ -f "$dev" ]; then
  depends=$(dpkg-deb -f "$dev" Depends)
  missing=""
  for lib in libpng-dev libsdl2-dev libgl-dev "libfreetype6 (>= " "libc6 (>= "; do
    grep -Fq "$lib" <<<"$depends" || missing+=" \"$lib\""
  done
  if [ -z "$missing" ]; then ok dev.depends; else bad dev.depends "no$missing in: $depends"; fi
fi

# orbivane-board: the libraries it links, computed.
if [ -f "$board" ]; then
  depends=$(dpkg-deb -f "$board" Depends)
  missing=""
  for lib in libc6 libcpp-httplib0.11 libsqlite3-0; do
    grep -Eq "(^|, )$lib \(>= [^)]+\)" <<<"$depends" || missing+=" $lib"
  done
  grep -Eq "(^|, )libpq5" <<<"$depends" || missing+=" libpq5"
  if [ -z "$missing" ]; then ok board.depends; else bad board.depends "no$missing in: $depends"; fi
fi

# ---- the extracted tree ----------------------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root"
game=$root/usr/games/orbivane
# The font tool comes with the library's development files.
devroot=$tmp/devroot
[ -f "$dev" ] && dpkg-deb -x "$dev" "$devroot"
fonttool=$devroot/usr/bin/orbivane-font
expect installed.version "orbivane $version" "$("$game" --version 2>&1)"
expect installed.font-tool-version "orbivane-font $version" "$("$fonttool" --version 2>&1)"
check installed.font-info grep -q 'Fixed 9x18' <("$fonttool" info "$root/usr/share/orbivane/vemofont.ift")
# The records, read from an empty temporary data folder: one line, and no file made.
mkdir "$tmp/data"
check installed.records test "$(XDG_DATA_HOME=$tmp/data "$game" --records)" = "No wins recorded yet."
check installed.records-no-file test -z "$(ls -A "$tmp/data")"

# Man pages: they render without warnings, and name every option the programs' --help names.
for page in "$root/usr/share/man/man6/orbivane.6.gz:$game" "$devroot/usr/share/man/man1/orbivane-font.1.gz:$fonttool"; do
  file=${page%%:*}
  program=${page#*:}
  name=man.$(basename "$file" .gz)
  if ! MANWIDTH=80 man --warnings -E UTF-8 -l "$file" >"$tmp/man" 2>"$tmp/manerr" || [ -s "$tmp/manerr" ]; then
    bad "$name" "$(cat "$tmp/manerr")"
    continue
  fi
  check "$name" packaging/man-names-options.sh "$program" "$tmp/man"
done

# Desktop entry: valid, its command and its icon in the package.
entry=$root/usr/share/applications/orbivane.desktop
check desktop.validate desktop-file-validate "$entry"
check desktop.exec test -x "$root/usr/games/$(sed -n 's/^Exec=//p' "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  check "icon.${size}" grep -q "PNG image data, $size x $size, 8-bit/color RGBA" <(file "$png")
done

check doc.copyright grep -q 'Public domain font' "$root/usr/share/doc/orbivane/copyright"
check doc.changelog zgrep -q "^orbivane ($version)" "$root/usr/share/doc/orbivane/changelog.gz"

# ---- the board -------------------------------------------------------------------------------------
if [ -f "$board" ]; then
  boardroot=$tmp/boardroot
  dpkg-deb -x "$board" "$boardroot"
  program=$boardroot/usr/bin/orbivane-board
  expect board.version "orbivane-board $version" "$("$program" --version 2>&1)"
  if MANWIDTH=80 man --warnings -E UTF-8 -l "$boardroot/usr/share/man/man1/orbivane-board.1.gz" >"$tmp/man" 2>"$tmp/manerr" &&
     ! [ -s "$tmp/manerr" ]; then
    check man.orbivane-board.1 packaging/man-names-options.sh "$program" "$tmp/man"
  else
    bad man.orbivane-board.1 "$(cat "$tmp/manerr")"
  fi
  # The unit starts the program the package installs, as a user of its own.
  unit=$boardroot/lib/systemd/system/orbivane-board.service
  exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
  check board.unit-program test -x "$boardroot$exec_start"
  check board.unit-user grep -qx 'DynamicUser=yes' "$unit"
  check board.nginx-sample grep -q 'proxy_set_header X-Forwarded-For $remote_addr;' \
    "$boardroot/usr/share/doc/orbivane-board/examples/nginx.conf"
  # It serves a board from a new SQLite file, on a free port, and stops on SIGTERM.
  "$program" --db "$tmp/board.sqlite" --listen 127.0.0.1:0 2>"$tmp/board.log" &
  pid=$!
  url=
  for _ in $(seq 100); do
    url=$(sed -n 's/.*: serving \(http:[^ ]*\) from .*/\1/p' "$tmp/board.log")
    [ -n "$url" ] && break
    sleep 0.1
  done
  health=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1] + "api/health").read().decode())' \
    "$url" 2>&1)
  expect board.health '{"status":"ok"}' "$health"
  kill -TERM "$pid"
  wait "$pid"
  expect board.stops 0 "$?"
fi

# ---- the library's development package --------------------------------------------------------------
# A program built against the extracted headers and libraries through pkg-config, and run.
if [ -f "$dev" ]; then
  cat >"$tmp/probe.cpp" <<'PROBE'
#include <cstdio>

#include "font/font.h"
#include "orbivane/version.h"

int main() {
  using namespace orbivane;
  RegisterEmbeddedFont();
  if (!loadfont(u"incbin::vemofont.ift")) return 1;
  std::printf("%s %d\n", ORBIVANE_VERSION, static_cast<int>(fonttextwidth(u"Orbivane")));
}
PROBE
  pcdir=$(dirname "$(find "$devroot/usr/lib" -name orbivane-font.pc | head -1)")
  if flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs orbivane-font 2>"$tmp/pkgerr") &&
     g++ -std=c++20 "$tmp/probe.cpp" $flags -o "$tmp/probe" 2>"$tmp/gccerr"; then
    out=$("$tmp/probe" 2>&1)
    if [[ $out =~ ^$version\ [1-9][0-9]*$ ]]; then ok dev.pkg-config; else bad dev.pkg-config "probe printed: $out"; fi
  else
    bad dev.pkg-config "$(cat "$tmp/pkgerr" "$tmp/gccerr" | head -c 2000)"
  fi
  check dev.copyright test -s "$devroot/usr/share/doc/liborbivane-dev/copyright"
  check dev.api-reference grep -q 'font.h' "$devroot/usr/share/doc/liborbivane-dev/html/files.html"
fi

tap_end
