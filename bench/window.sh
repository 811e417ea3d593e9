#!/usr/bin/env bash
# Prints how long each tab takes, Start click to Start enabled again, beside
# the floor: the same platform calls in a bare in-process loop, no window.
# Also 256 list lines drawn with and without the frame rule. Runs under Wine
# in a sandbox of its own; run after scripts/build.sh.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
export LANWICK_WINE_TEMPLATE=$build/wine-template LANWICK_TOP=$top
export LANWICK_HOSTS=$top/bench/hosts LANWICK_TOPOLOGY=$top/bench/window-topology.sh
"$top/tests/rig/wine-run" "$build/bench/window_bench.exe"
size() { stat -c %s "$1"; }
program=$(size "$build/lanwick.exe") minimal=$(size "$build/bench/minimal_window.exe")
awk -v p="$program" -v m="$minimal" 'BEGIN {
    printf "lanwick.exe %d bytes, a minimal C++ window built the same way %d bytes: %.2fx (goal: within 1.2x)\n", p, m, p / m }'
