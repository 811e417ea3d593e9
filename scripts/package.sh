#!/usr/bin/env bash
# Installs what is missing, builds Lanwick for Windows in release mode, and
# writes the release zip lanwick-<version>-win64.zip (lanwick.exe,
# lanwick-cli.exe, README.md and LICENSE) and its SHA-256 sum,
# lanwick-<version>-win64.zip.sha256, into build/package.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/package
"$top/scripts/setup.sh"
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DLANWICK_TESTS=OFF >/dev/null
cmake --build "$build" --target zip
ls -l "$build"/lanwick-*-win64.zip "$build"/lanwick-*-win64.zip.sha256
