# shellcheck shell=bash
# Result lines for the stages of test.sh (sourced): TAP, as scripts/results.py reads it. A stage
# prints one line per test and, at its end, the plan "1..N"; a stage cut short has no plan.
#
#   tap_ok NAME              ok - NAME
#   tap_not_ok NAME WHY      not ok - NAME: WHY
#   tap_lines COMMAND...     the result lines COMMAND prints (e.g. scripts/results.py), counted
#   tap_note [TEXT...]       TEXT (or standard input) as comment lines ("# ..."), so that no line
#                            of it reads as a result
#   tap_end                  the plan; status 1 when any test failed
tap_count=0
tap_failed=0

tap_ok() {
  echo "ok - $1"
  tap_count=$((tap_count + 1))
}

tap_not_ok() {
  echo "not ok - $1: $2"
  tap_count=$((tap_count + 1))
  tap_failed=$((tap_failed + 1))
}

tap_lines() {
  local line
  while IFS= read -r line; do
    echo "$line"
    case $line in
      "not ok"*) tap_count=$((tap_count + 1)); tap_failed=$((tap_failed + 1)) ;;
      "ok"*) tap_count=$((tap_count + 1)) ;;
    esac
  done < <("$@")
}

tap_note() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; else cat; fi | sed 's/^/# /'
}

tap_end() {
  echo "1..$tap_count"
  [ "$tap_failed" -eq 0 ]
}
