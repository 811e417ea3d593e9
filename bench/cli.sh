#!/usr/bin/env bash
# Prints, in one table, how long lanwick-cli takes natively beside the usual
# tools doing the same job in the same sandbox: nmap for the scans, ping and
# traceroute, fping for many hosts at once. Each figure is the median of 21 runs of the whole command,
# process start included. Builds a release lanwick-cli in build/native-release
# and installs what the comparison needs (nmap, traceroute, iputils-ping, bc).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/native-release
. "$top/bench/prepare.sh"
install_missing nmap=nmap traceroute=traceroute ping=iputils-ping bc=bc fping=fping
build_native_cli "$build"
cc -O2 -o "$build/connect_floor" "$top/bench/connect_floor.c"
export LANWICK_CLI=$build/lanwick-cli LANWICK_FLOOR=$build/connect_floor LANWICK_TOP=$top
export LANWICK_HOSTS=$top/bench/hosts LANWICK_TOPOLOGY=$top/bench/cli-jobs.sh
"$top/tests/rig/netns-run" true
LANWICK_TOPOLOGY=$top/bench/cli-scan-jobs.sh "$top/tests/rig/netns-run" true
