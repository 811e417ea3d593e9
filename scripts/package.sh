#!/usr/bin/env bash
# Installs what is missing, builds Lanwick for Windows in release mode, and
# writes the release zip lanwick-<version>-win64.zip (lanwick.exe,
# lanwick-cli.exe, README.md and LICENSE) and its SHA-256 sum,
# lanwick-<version>-win64.zip.sha256, into build/package; then builds
# lanwick-cli natively in release mode (build/native-release) and writes its
# Debian package lanwick-cli_<version>_amd64.deb there too.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/package
native=${LANWICK_BUILD_DIR:-$top/build}/native-release
"$top/scripts/setup.sh"
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DLANWICK_TESTS=OFF >/dev/null
cmake --build "$build" --target zip
[ -f "$native/build.ninja" ] || cmake -S "$top" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANWICK_TESTS=OFF >/dev/null
cmake --build "$native" >/dev/null
log=$(mktemp)
cpack --config "$native/CPackConfig.cmake" -B "$build" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 1; }
rm -rf "$log" "$build/_CPack_Packages"
ls -l "$build"/lanwick-*-win64.zip "$build"/lanwick-*-win64.zip.sha256 "$build"/lanwick-cli_*_amd64.deb
