#!/usr/bin/env bash
# Prints, in one table, how long lanwick-cli discover takes to find the
# devices of a LAN segment (tests/rig/segment.sh: five devices, one that
# drops every IP packet, one that answers only TCP 443, one that answers
# nothing but refusals) beside nmap -sn doing the same job in the same
# sandbox, as root and as an unprivileged user, and how many devices each
# found. The kernel's neighbour table is emptied before each job; each job
# runs three times and the median is shown. Builds a release lanwick-cli in
# build/native-release and installs the peer (nmap, bc).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/native-release
. "$top/bench/prepare.sh"
install_missing nmap=nmap bc=bc
build_native_cli "$build"
export LANWICK_CLI=$build/lanwick-cli LANWICK_TOP=$top LANWICK_TOPOLOGY=$top/bench/discover-jobs.sh
"$top/tests/rig/netns-run" true
