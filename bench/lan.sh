#!/usr/bin/env bash
# Prints, in one table, how long the window and lanwick-cli take on a LAN as
# users have it (tests/rig/lan.sh: a DNS server 20 ms away, a host whose
# firewall drops connects, one that refuses them, a DNS server that never
# answers), beside nmap doing the same job in the same sandbox. The window
# runs under Wine, lanwick-cli natively (a release build in
# build/native-release). Run after scripts/build.sh; installs nmap and bc.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
native=$build/native-release
"$top/scripts/setup.sh"
. "$top/bench/prepare.sh"
install_missing nmap=nmap bc=bc
build_native_cli "$native"
cmake --build "$build" --target lan_bench >/dev/null

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
export LANWICK_TOP=$top LANWICK_CLI=$native/lanwick-cli LANWICK_WINE_TEMPLATE=$build/wine-template
LANWICK_TOPOLOGY=$top/tests/rig/lan.sh "$top/tests/rig/wine-run" "$build/bench/lan_bench.exe" |
    tr -d '\r' | sed 's/\t/\twindow\t/' >>"$figures"
LANWICK_TOPOLOGY=$top/bench/lan-jobs.sh "$top/tests/rig/netns-run" true >>"$figures"

value() { awk -F'\t' -v job="$1" -v who="$2" '$1 == job && $2 == who { print $3 }' "$figures"; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && echo "scale=2; $1 / $2" | bc -l | sed 's/^\./0./' || echo -; }

printf '%-46s %9s %9s %9s   %s\n' "Job (median)" "Window" "CLI" "nmap" "Target"
row() { # row JOB TITLE TARGET
    local w c n
    w=$(value "$1" window) c=$(value "$1" cli) n=$(value "$1" nmap)
    printf '%-46s %6s ms %6s ms %6s ms   %s (window %sx, cli %sx)\n' "$2" "${w:--}" "${c:--}" "${n:--}" "$3" \
        "$(ratio "$w" "$n")" "$(ratio "$c" "$n")"
}
row scanip-lan "Scan IP 10.77.2.0-255, 12 named, DNS 20 ms" "window <= 3x nmap -sL, cli <= 1.5x"
row scanport-firewalled "Scan Port 0-1023, firewalled host, 1000 ms" "window <= 1x nmap -sT, cli <= 0.5x"
row scanport-refusing "Scan Port 0-1023, refusing host" "window <= 1x nmap -sT or 120 ms"
printf '%-46s %6s ms %6s ms %9s   %s\n' "Scan IP of 8 addresses, silent DNS (2 s)" "$(value scanip-silent window)" \
    "$(value scanip-silent cli)" "-" "within 5000 ms"
printf '%-46s %6s ms %9s %9s   %s\n' "Window's slowest answer, lookups on silent DNS" "$(value answer-silent window)" \
    "-" "-" "within 100 ms"
echo "nmap -sL --system-dns (one lookup after another): $(value scanip-lan nmap-system-dns) ms"
