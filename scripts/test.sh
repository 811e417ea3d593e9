#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the
# release packages are written first (the zip and the Debian package are
# tested as users get them), then the native tests under the sanitizers, a
# short fuzz run, and the Windows tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
LANWICK_BUILD_DIR=$build "$top/scripts/package.sh" >/dev/null
ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)"
ctest --test-dir "$build/fuzz" --output-on-failure -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
