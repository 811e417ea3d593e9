#!/usr/bin/env bash
# Prints how long the Ping tab takes for 256 requests to 127.0.0.1, beside the
# system's ping doing the same in the same sandbox. Run after scripts/build.sh.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
export LANWICK_WINE_TEMPLATE=$build/wine-template
for run in 1 2 3; do
    echo "run $run:"
    LANWICK_TOPOLOGY=$top/bench/native-ping.sh "$top/tests/rig/wine-run" "$build/bench/ping_bench.exe"
done
