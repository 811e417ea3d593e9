#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the native
# tests of the portable core under the sanitizers, a short fuzz run, then the
# Windows tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)"
ctest --test-dir "$build/fuzz" --output-on-failure -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
