#!/usr/bin/env bash
# Runs quorvane on a scratch copy of the sample hub, so the sample stays clean.
set -euo pipefail
build=${1:-build-release}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
work="$top/scratch/demo-hub"
rm -rf "$work"
mkdir -p "$work"
cp -R "$here/hub/." "$work/"
cd "$work"
status=0
TERM=${TERM:-dumb} "$top/$build/quorvane" || status=$?
echo
echo "Exit code: $status"
echo "The run's outputs are in $work:"
ls -l "$work"
exit "$status"
