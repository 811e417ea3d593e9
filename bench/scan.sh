#!/usr/bin/env bash
# Prints how long a full Scan Port of 127.0.0.1 (a few listeners, the rest
# refused) and a full Scan IP of 127.0.0.0-255 take, beside nmap, a native
# program doing the same connects (the floor), and getent over the same
# addresses, all in the same sandbox. Run after scripts/build.sh; installs nmap.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
command -v nmap >/dev/null || apt-get install -y -qq nmap >/dev/null
cc -O2 -o "$build/connect_floor" "$top/bench/connect_floor.c"
export LANWICK_WINE_TEMPLATE=$build/wine-template LANWICK_FLOOR=$build/connect_floor
export LANWICK_HOSTS=$top/tests/ScanIP/hosts
LANWICK_TOPOLOGY=$top/bench/native-scan.sh "$top/tests/rig/wine-run" "$build/bench/scan_bench.exe"
