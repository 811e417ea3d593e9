#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the native
# tests under the sanitizers, a short fuzz run, then the Windows tests under
# Wine, the release zip's among them.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)"
ctest --test-dir "$build/fuzz" --output-on-failure -j "$(nproc)"
LANWICK_BUILD_DIR=$build "$top/scripts/package.sh" >/dev/null
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
