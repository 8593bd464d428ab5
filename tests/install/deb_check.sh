#!/usr/bin/env bash
# The Debian package as `make deb` builds it: its control fields, its files,
# the installed quorvane running the installed sample hub in a scratch root
# (dpkg -x), and lintian: no error, and no warning that the README does not
# explain.
#
#   deb_check.sh SOURCE-DIR SCRATCH-BUILD-DIR RELEASE PRODUCT-VERSION
#
# RELEASE is the package's version (1.1c.1), PRODUCT-VERSION the product's
# as the reports show it (1.1c).
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
product_version=$4

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
for tool in dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian zip unzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed: this test needs it (scripts/install-test-deps)"
done

package=$("$source_dir/scripts/make-deb" "$build_dir" 2>"$build_dir.log" | tail -n 1) ||
  fail "make-deb: $(cat "$build_dir.log")"
arch=$(dpkg --print-architecture)
[ "$(basename "$package")" = "quorvane_${version}_${arch}.deb" ] || fail "the package is named $package"

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
# An upgrade from every release before: dpkg must sort this one after each.
while read -r older; do
  dpkg --compare-versions "$version" gt "$older" || fail "dpkg sorts $version before the earlier release $older"
done < <(sed -n 's/^quorvane (\([^)]*\)) .*/\1/p' "$source_dir/packaging/changelog" | tail -n +2)
[ "$(field Suggests)" = "binkd, zip, arc" ] || fail "Suggests: $(field Suggests)"
# The shared libraries the programs link, each with the version it needs.
depends=", $(field Depends)"
for library in libc6 libstdc++6; do
  case "$depends" in
    *", $library (>= "*) ;;
    *) fail "Depends lacks $library: $(field Depends)" ;;
  esac
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg -x "$package" "$root"

expected=$(
  sort <<LIST
usr/bin/quorvane
usr/bin/qvcmd
usr/share/doc/quorvane/CHANGELOG.md.gz
usr/share/doc/quorvane/README.md
usr/share/doc/quorvane/changelog.gz
usr/share/doc/quorvane/copyright
usr/share/doc/quorvane/examples/systemd/quorvane-nightly.service
usr/share/doc/quorvane/examples/systemd/quorvane-nightly.timer
usr/share/man/man1/quorvane.1.gz
usr/share/man/man1/qvcmd.1.gz
$(cd "$source_dir/examples" && find hub -type f | sed 's|^|usr/share/doc/quorvane/examples/|')
LIST
)
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "packaged files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"

[ "$("$root/usr/bin/quorvane" --version)" = "quorvane $version" ] ||
  fail "--version says $("$root/usr/bin/quorvane" --version)"
hub=$scratch/hub
cp -R "$root/usr/share/doc/quorvane/examples/hub" "$hub"
day=$(date +%j)
status=0
(cd "$hub" && env -u COMSPEC TERM=dumb "$root/usr/bin/quorvane" >"$scratch/run.log" 2>&1) || status=$?
[ "$status" = 0 ] || fail "the packaged quorvane ended with $status: $(cat "$scratch/run.log")"
# The product's version, not the release, ending the title's line.
grep -q "Quorvane Version $product_version"$'\r$' "$hub/250-10.$day" || fail "the master report lacks the product title"
# Listed first, then searched: under pipefail a grep -q that stops reading
# early would fail the pipe by the lister's SIGPIPE.
archive_listing=$(unzip -l "$hub/250-10.A${day:1:2}" 2>&1) || archive_listing=
grep -qF "250-10.$day" <<<"$archive_listing" ||
  fail "no archive made through the packaged qvcmd: $(cat "$scratch/run.log")"

# lintian's tags, one per line: "E: quorvane: tag ...". It warns on stderr
# that it runs as root; that is no finding.
lintian --fail-on none "$package" >"$scratch/lintian.log" 2>/dev/null || fail "lintian could not run"
if grep -q '^E: ' "$scratch/lintian.log"; then
  fail "lintian errors:
$(cat "$scratch/lintian.log")"
fi
while read -r _ _ tag _; do
  grep -qF "\`$tag\`" "$source_dir/README.md" || fail "lintian warns $tag, and the README does not say why"
done < <(grep '^W: ' "$scratch/lintian.log" || true)
echo "package check passed: $package"
