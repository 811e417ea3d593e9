#!/usr/bin/env bash
# Prints, in two tables, how long lanwick-cli discover takes to find the
# devices of a LAN beside its peers in the same sandbox, and how many each
# found. First a segment (tests/rig/segment.sh: five devices, one that
# drops every IP packet, one that answers only TCP 443, one that answers
# nothing but refusals) beside nmap -sn, as root and as an unprivileged
# user, each job three times and the median shown. Then a /16
# (tests/rig/wide.sh: six devices over the whole range, one that drops
# every IP packet) swept as a /24, a /20 and a /16 beside nmap -sn and
# arp-scan with its defaults, each once, with the memory lanwick-cli took;
# a peer that runs past its bound is stopped, and the bound printed. Last
# the names each finds on tests/rig/names.sh beside nbtscan and nmap -sn,
# and the time of that sweep beside nmap -sn's; then who names the devices
# of tests/rig/real-names.sh (avahi-daemon, nmbd, systemd-resolved) and
# who lists its ghosts, beside nbtscan, nmap -sn and arp-scan, and how many
# of tests/rig/crowd.sh's 150 devices lanwick-cli and nbtscan name
# (bench/real-names-jobs.sh). The kernel's neighbour table is emptied
# before each job. Builds a release lanwick-cli in
# build/native-release and installs the peers (nmap, arp-scan, nbtscan, bc,
# time).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}/native-release
. "$top/bench/prepare.sh"
install_missing nmap=nmap arp-scan=arp-scan nbtscan=nbtscan bc=bc /usr/bin/time=time
build_native_cli "$build"
"$top/tests/rig/unpack-resolved" "$build/systemd-resolved"
export LANWICK_RESOLVED=$build/systemd-resolved
export LANWICK_CLI=$build/lanwick-cli LANWICK_TOP=$top LANWICK_TOPOLOGY=$top/bench/discover-jobs.sh
"$top/tests/rig/netns-run" true
