#!/usr/bin/env bash
# Runs quorvane on a scratch copy of the sample hub, so the sample stays clean,
# and shows what the run left: reports, the flow file, the archive.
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
for flow in "$work"/OUTBOUND/*.[CcFfHh][Ll][Oo]; do
  [ -e "$flow" ] || continue
  echo
  echo "Flow file $(basename "$flow") for the mailer:"
  cat "$flow"
done
for archive in "$work"/*.[Aa][0-9][0-9]; do
  [ -e "$archive" ] || continue
  echo
  echo "Archive $(basename "$archive"):"
  if command -v unzip >/dev/null && unzip -l "$archive" >/dev/null 2>&1; then unzip -l "$archive"; fi
done
exit "$status"
