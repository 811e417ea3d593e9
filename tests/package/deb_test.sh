#!/usr/bin/env bash
# The Debian package of lanwick-cli as a Linux user gets it: lintian finds no
# error in it; unpacked into a throw-away root, the program says its version,
# its manual page renders without a warning, and its bash completion offers
# the commands; it recommends the IEEE registry that discover names vendors
# from.
# Usage: deb_test.sh DEB VERSION
set -euo pipefail
deb=$1 version=$2
fail() { echo "deb_test: $*" >&2; exit 1; }

[ -f "$deb" ] || fail "$deb is missing: run scripts/package.sh"
lintian --fail-on error "$deb" >/dev/null 2>&1 || { lintian "$deb" >&2; fail "lintian finds errors"; }

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "ieee-data" ] || fail "the package recommends '$recommends', not ieee-data"

root=$(mktemp -d /tmp/lanwick-deb.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

said=$("$root/usr/bin/lanwick-cli" --version)
[ "$said" = "lanwick-cli $version" ] || fail "--version says '$said'"

page=$root/usr/share/man/man1/lanwick-cli.1.gz
[ -f "$page" ] || fail "no manual page"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" || fail "the manual page lacks EXIT STATUS"

offered=$(bash -c '
    source "$1"
    COMP_WORDS=(lanwick-cli sc)
    COMP_CWORD=1
    _lanwick_cli
    echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/lanwick-cli")
[ "$offered" = "scanip scanport" ] || fail "completion offers '$offered' for 'lanwick-cli sc'"

for file in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/lanwick-cli/$file" ] || fail "no $file"
done
