# shellcheck shell=bash
# How test.sh runs its stages and adds up what they report (sourced). Every stage reports TAP (see
# scripts/tap.sh); scripts/results.py counts it, strictly: a stage that exits non-zero without
# reporting a failure, reports nothing, or breaks off before its plan counts as a failure.
#
#   run_stage NAME COMMAND...   runs a stage, showing its output, and counts its results; its
#                               status is the stage's
#   run_ctest NAME BUILD_DIR    runs a build's CTest tests, showing CTest's output, and counts them
#   leave_out NAME WHY          records a stage that was not run
#   summary                     the last line: "N passed, N failed, N skipped" and the stages left
#                               out; status 1 when any test failed
passed=0
failed=0
skipped=0
left_out=()
skipped_tests=()
results_py=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/results.py

# tally NAME STATUS FILE: adds the results in FILE of a stage that exited with STATUS.
tally() {
  local name=$1 status=$2 file=$3 counts p f s line
  counts=$(python3 "$results_py" count --name "$name" --status "$status" "$file") || counts="0 1 0"
  read -r p f s <<<"$counts"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  while IFS= read -r line; do
    skipped_tests+=("$line")
  done < <(grep -E '^ok\b.*#\s*(SKIP|TODO)' "$file")
}

run_stage() {
  local name=$1 log status start=$SECONDS
  shift
  echo "== $name"
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  echo "== $name: $((SECONDS - start)) s"
  tally "$name" "$status" "$log"
  rm -f "$log"
  return "$status"
}

# Shows CTest's own progress and failures; the results come from its JUnit file, and only those that
# failed or were skipped are shown again.
run_ctest() {
  local name=$1 dir=$2 tap status start=$SECONDS
  echo "== $name"
  tap=$(mktemp)
  rm -f "$dir/results.xml"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$(nproc)" --output-junit results.xml
  status=$?
  echo "== $name: $((SECONDS - start)) s"
  python3 "$results_py" junit "$dir/results.xml" >"$tap"
  echo "1..$(grep -cE '^(not )?ok\b' "$tap")" >>"$tap"
  grep -E '^not ok|# SKIP' "$tap"
  tally "$name" "$status" "$tap"
  rm -f "$tap"
}

leave_out() {
  echo "== $1: left out ($2)"
  left_out+=("$1")
}

summary() {
  local line s
  for s in "${skipped_tests[@]}"; do
    echo "skipped: ${s#ok - }"
  done
  line="$passed passed, $failed failed, $skipped skipped"
  if [ ${#left_out[@]} -gt 0 ]; then
    line+="; left out: $(printf '%s, ' "${left_out[@]}" | sed 's/, $//')"
  fi
  echo "$line"
  [ "$failed" -eq 0 ]
}
