#!/usr/bin/env bash
# `cmake --install` of a built tree, as `make install DESTDIR=... PREFIX=/usr`
# does it, into a scratch root: the files laid out, the installed quorvane
# running the installed sample hub with the qvcmd beside it, the systemd
# units accepted by systemd-analyze, and the uninstall removing it all.
#
#   install_check.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source_dir=$1
build_dir=$2

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
for tool in systemd-analyze man zip unzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed: this test needs it (scripts/install-test-deps)"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

DESTDIR=$root cmake --install "$build_dir" --prefix /usr >"$scratch/install.log" ||
  fail "cmake --install: $(cat "$scratch/install.log")"

# Every file, and nothing else.
expected=$(
  sort <<LIST
usr/bin/quorvane
usr/bin/qvcmd
usr/share/doc/quorvane/CHANGELOG.md
usr/share/doc/quorvane/README.md
usr/share/doc/quorvane/copyright
usr/share/doc/quorvane/examples/systemd/quorvane-nightly.service
usr/share/doc/quorvane/examples/systemd/quorvane-nightly.timer
usr/share/man/man1/quorvane.1
usr/share/man/man1/qvcmd.1
$(cd "$source_dir/examples" && find hub -type f | sed 's|^|usr/share/doc/quorvane/examples/|')
LIST
)
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
[ -x "$root/usr/bin/quorvane" ] && [ -x "$root/usr/bin/qvcmd" ] || fail "the programs are not executable"
diff -r "$source_dir/examples/hub" "$root/usr/share/doc/quorvane/examples/hub" >/dev/null ||
  fail "the installed sample hub differs from examples/hub"
grep -q '^License: Expat$' "$root/usr/share/doc/quorvane/copyright" || fail "copyright names no Expat licence"

# The installed sample hub, run by the installed quorvane. Without COMSPEC
# the archive step runs the qvcmd beside quorvane, which runs zip.
hub=$scratch/hub
cp -R "$root/usr/share/doc/quorvane/examples/hub" "$hub"
day=$(date +%j)
status=0
(cd "$hub" && env -u COMSPEC TERM=dumb "$root/usr/bin/quorvane" >"$scratch/run.log" 2>&1) || status=$?
[ "$status" = 0 ] || fail "the installed quorvane ended with $status: $(cat "$scratch/run.log")"
[ -s "$hub/250-10.$day" ] || fail "no master report 250-10.$day: $(ls "$hub")"
# Listed first, then searched: under pipefail a grep -q that stops reading
# early would fail the pipe by the lister's SIGPIPE.
archive_listing=$(unzip -l "$hub/250-10.A${day:1:2}" 2>&1) || archive_listing=
grep -qF "250-10.$day" <<<"$archive_listing" ||
  fail "the archive 250-10.A${day:1:2} does not hold the master report: $(cat "$scratch/run.log")"
grep -qF "$hub/250-10.QVL" <(tr '\\' '/' <"$hub/OUTBOUND/00FA0001.CLO" | sed 's|^C:||') ||
  fail "the flow file does not name the uplink report"

# The units as an operator would put them, verified against the programs
# and the manual page of this root. systemd-analyze refuses a unit whose
# ExecStart= is missing; the host's own units give it the standard targets.
mkdir -p "$root/etc/systemd/system" "$root/usr/lib/systemd"
cp "$root/usr/share/doc/quorvane/examples/systemd/"* "$root/etc/systemd/system/"
cp -R /usr/lib/systemd/system "$root/usr/lib/systemd/"
verified=0
MANPATH=$root/usr/share/man systemd-analyze verify --root="$root" \
  quorvane-nightly.timer quorvane-nightly.service >"$scratch/verify.log" 2>&1 || verified=$?
[ "$verified" = 0 ] && [ ! -s "$scratch/verify.log" ] ||
  fail "systemd-analyze verify ($verified): $(cat "$scratch/verify.log")"
rm -rf "$root/etc" "$root/usr/lib"

# The uninstall leaves the shared directories, and nothing of ours.
DESTDIR=$root cmake -D MANIFEST="$build_dir/install_manifest.txt" -P "$source_dir/cmake/uninstall.cmake" \
  >"$scratch/uninstall.log" || fail "uninstall: $(cat "$scratch/uninstall.log")"
left=$(cd "$root" && find . -mindepth 1 | sed 's|^\./||' | sort)
[ "$left" = "$(printf '%s\n' usr usr/bin usr/share usr/share/doc usr/share/man usr/share/man/man1)" ] ||
  fail "left after the uninstall: $left"
echo "install check passed"
