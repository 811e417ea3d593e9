#!/usr/bin/env bash
# The release zip as a Windows user gets it: its checksum file verifies it;
# unpacked into a fresh folder it holds the two programs, the vendors' table
# of lanwick-cli's discover, the README and the licence; the lanwick.exe from it starts, shows its window and ends with 0
# under Wine, and both programs carry their manifest (the smoke test, pointed
# at them).
# Usage: package_test.sh ZIP SMOKE_TEST_EXE
set -euo pipefail
zip=$1 smoke=$2
rig=$(cd "$(dirname "${BASH_SOURCE[0]}")/../rig" && pwd)
fail() { echo "package_test: $*" >&2; exit 1; }

[ -f "$zip" ] || fail "$zip is missing: run scripts/package.sh"
(cd "$(dirname "$zip")" && sha256sum --check --quiet "$(basename "$zip").sha256") || fail "the checksum does not match"

unpacked=$(mktemp -d /tmp/lanwick-unpacked.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
name=$(basename "$zip" .zip)
contents=$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./$name/LICENSE ./$name/README.md ./$name/lanwick-cli.exe ./$name/lanwick.exe ./$name/oui.csv "
[ "$contents" = "$expected" ] || fail "the zip holds: $contents"

head -n2 "$unpacked/$name/oui.csv" | grep -q '^MA-L,000000,' || fail "oui.csv does not begin with the registry's first block"

LANWICK_EXE=$unpacked/$name/lanwick.exe LANWICK_CLI=$unpacked/$name/lanwick-cli.exe "$rig/wine-run" "$smoke"
