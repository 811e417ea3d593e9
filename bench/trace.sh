#!/usr/bin/env bash
# Prints, in one table, how long lanwick-cli's trace takes on a path as
# users have it (tests/rig/chain.sh: six routers, two that never answer,
# one that loses a fifth of its answers, a blackholed tail, Linux's ICMP
# limits) beside traceroute -I and mtr doing the same job in the same
# sandbox, and the loss each report shows per hop; then a TCP trace to a
# server behind a firewall that drops ICMP (tests/rig/firewalled.sh) beside
# traceroute -T and mtr --tcp. One run of each job,
# with a pause before each for the routers' limits to refill. Builds a
# release lanwick-cli in build/native-release and installs the peers
# (traceroute, mtr-tiny, bc).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/native-release
. "$top/bench/prepare.sh"
install_missing traceroute=traceroute mtr=mtr-tiny bc=bc
build_native_cli "$build"
export LANWICK_CLI=$build/lanwick-cli LANWICK_TOP=$top LANWICK_TOPOLOGY=$top/bench/trace-jobs.sh
"$top/tests/rig/netns-run" true
