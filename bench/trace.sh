#!/usr/bin/env bash
# Prints how long the Trace tab takes across the trace tests' three-hop
# network and to 127.0.0.1, beside traceroute and mtr on the same targets in
# the same sandbox. Run after scripts/build.sh; installs traceroute and mtr.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
if ! command -v traceroute >/dev/null || ! command -v mtr >/dev/null; then
    apt-get install -y -qq traceroute mtr-tiny >/dev/null
fi
export LANWICK_WINE_TEMPLATE=$build/wine-template LANWICK_TOP=$top
LANWICK_TOPOLOGY=$top/bench/native-trace.sh \
    "$top/tests/rig/wine-run" "$build/bench/trace_bench.exe" 10.78.3.2 127.0.0.1
