#!/usr/bin/env bash
# scripts/wine-run against stand-in loaders (no Wine needed): a program run
# again only where the loader died of ld.so's exit assertion, every other
# failure given back at once with its status, the output of one run only,
# standard output and error kept apart, input passed on.
#
#   wine_run_check.sh SOURCE-DIR
set -euo pipefail
wine_run=$1/scripts/wine-run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "wine_run_check: $*" >&2
  failed=1
}

# A loader that counts its runs and, for the first DIES runs, prints its
# output and then dies as Wine's loader does (status 127), or as given.
cat >"$scratch/loader" <<'LOADER'
#!/usr/bin/env bash
count_file=$LOADER_COUNT
runs=$(( $(cat "$count_file" 2>/dev/null || echo 0) + 1 ))
echo "$runs" >"$count_file"
echo "out of run $runs"
echo "err of run $runs" >&2
if [ "$runs" -le "$LOADER_DIES" ]; then
  [ -n "${LOADER_MESSAGE:-}" ] && echo "$LOADER_MESSAGE" >&2
  exit "${LOADER_STATUS:-127}"
fi
exit 0
LOADER
chmod +x "$scratch/loader"
assertion="Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`ns != LM_ID_BASE || i == nloaded' failed!"

# case: dies, message, status; expected status, runs, last run's output
run_case() {
  local name=$1 dies=$2 message=$3 status=$4 want_status=$5 want_runs=$6
  rm -f "$scratch/count"
  local got=0
  LOADER_COUNT=$scratch/count LOADER_DIES=$dies LOADER_MESSAGE=$message LOADER_STATUS=$status \
    "$wine_run" "$scratch/loader" test.exe >"$scratch/out" 2>"$scratch/err" || got=$?
  local runs
  runs=$(cat "$scratch/count")
  [ "$got" = "$want_status" ] || fail "$name: status $got, expected $want_status"
  [ "$runs" = "$want_runs" ] || fail "$name: $runs runs, expected $want_runs"
  [ "$(cat "$scratch/out")" = "out of run $want_runs" ] || fail "$name: standard output was: $(cat "$scratch/out")"
  grep -qx "err of run $want_runs" "$scratch/err" || fail "$name: standard error lacks the last run's: $(cat "$scratch/err")"
  if grep -q "out of run" "$scratch/err" || grep -q "err of run" "$scratch/out"; then
    fail "$name: standard output and error were mixed"
  fi
}
run_case "a run that passes" 0 "" 0 0 1
run_case "the loader dies once as it exits" 1 "$assertion" 127 0 2
run_case "the loader dies every time" 5 "$assertion" 127 127 3
run_case "a failing test" 5 "" 1 1 1
run_case "a failure that only looks alike" 5 "Inconsistency detected elsewhere" 134 134 1

# Input reaches the program.
got=$(echo "from the pipe" | "$wine_run" bash -c 'cat' test.exe)
[ "$got" = "from the pipe" ] || fail "input was not passed on: $got"

# The loader's rerun is said, with the program's name.
rm -f "$scratch/count"
LOADER_COUNT=$scratch/count LOADER_DIES=1 LOADER_MESSAGE=$assertion \
  "$wine_run" "$scratch/loader" test.exe >/dev/null 2>"$scratch/err"
grep -q "running test.exe again" "$scratch/err" || fail "the rerun was not said: $(cat "$scratch/err")"

# The same test for a caller that starts its program again itself.
echo "$assertion" >"$scratch/died"
echo "Inconsistency detected elsewhere" >"$scratch/lived"
"$wine_run" --loader-died "$scratch/lived" "$scratch/died" || fail "--loader-died missed the assertion"
if "$wine_run" --loader-died "$scratch/lived"; then fail "--loader-died took a look-alike for the assertion"; fi

[ "$failed" = 0 ] && echo "wine_run_check: scripts/wine-run reruns only where the loader died as it exited"
exit "$failed"
