#!/usr/bin/env bash
# Whether a man page names every option that its program's --help names (packaging/check-deb.sh).
# Fails, saying why, when --help fails or names no option, or when an option is missing from the page.
#   packaging/man-names-options.sh PROGRAM PAGE_AS_TEXT
set -uo pipefail
program=$1
page=$2
if ! help=$("$program" --help 2>&1); then
  echo "$program --help failed: $help"
  exit 1
fi
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
if [ -z "$options" ]; then
  echo "$program --help names no option: \"$help\""
  exit 1
fi
missing=$(while read -r opt; do grep -q -- "$opt" "$page" || echo "$opt"; done <<<"$options")
if [ -n "$missing" ]; then
  echo "options in --help but not in the page: $(tr '\n' ' ' <<<"$missing")"
  exit 1
fi
