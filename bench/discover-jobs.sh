# Sourced inside the discovery benchmark's sandbox: the segment, then each
# job timed, lanwick-cli beside nmap -sn.
set +e
. "$LANWICK_TOP/tests/rig/segment.sh"
sysctl -qw net.ipv4.ping_group_range="0 2147483647"
NETWORK=10.95.0.0/24
RUNS=3
unprivileged=(setpriv --reuid nobody --regid nogroup --clear-groups)

# Runs a command once from an empty neighbour table; prints its
# milliseconds and keeps its output.
timed() { # timed OUTPUT-FILE COMMAND...
    local out=$1 start end
    shift
    ip neigh flush dev s0
    start=$EPOCHREALTIME
    "$@" >"$out" 2>&1
    end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./}) / 1000))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { echo "scale=2; $1 / $2" | bc -l | sed 's/^\./0./'; }
found_ours() { tail -n +2 "$1" | grep -c .; }
found_nmap() { sed -n 's/.*(\([0-9]*\) hosts\{0,1\} up).*/\1/p' "$1"; }

job() { # job NAME TARGET PREFIX-COMMAND...
    local name=$1 target=$2 ours=() peer=() i
    shift 2
    for ((i = 0; i < RUNS; i++)); do
        ours+=("$(timed "$work/ours" "$@" "$LANWICK_CLI" -q discover "$NETWORK")")
        peer+=("$(timed "$work/peer" "$@" nmap -sn -n "$NETWORK")")
    done
    local a b
    a=$(median "${ours[@]}") b=$(median "${peer[@]}")
    printf '%-34s %8s ms %8s ms %6sx %7s %7s  %s\n' "$name" "$a" "$b" "$(ratio "$a" "$b")" \
        "$(found_ours "$work/ours")" "$(found_nmap "$work/peer")" "$target"
}

work=$(mktemp -d)
printf '%-34s %11s %11s %7s %7s %7s  %s\n' "Job (median of $RUNS), $NETWORK" "lanwick-cli" "nmap -sn" "Ratio" \
    "Found" "nmap" "Target"
job "As root" "no slower than nmap"
job "As an unprivileged user" "within 1.5x of nmap" "${unprivileged[@]}"
echo
echo "lanwick-cli as an unprivileged user:"
cat "$work/ours"
echo
echo "nmap -sn as an unprivileged user:"
grep -E "report for|MAC" "$work/peer"

# The wide network: each sweep once, a peer stopped at its bound.
. "$LANWICK_TOP/tests/rig/wide.sh"
PEER_BOUND_S=200

# Runs a command once from an empty neighbour table, stopped after BOUND
# seconds; prints its milliseconds, or "stopped after BOUND s".
bounded() { # bounded OUTPUT-FILE BOUND COMMAND...
    local out=$1 bound=$2 start end
    shift 2
    ip neigh flush dev w0
    start=$EPOCHREALTIME
    timeout "$bound" "$@" >"$out" 2>&1
    local status=$?
    end=$EPOCHREALTIME
    [ $status -eq 124 ] && echo "stopped@${bound}s" && return
    echo $(((${end/./} - ${start/./}) / 1000))
}
found_arp_scan() { grep -E '^10\.100\.' "$1" | cut -f1 | sort -u | grep -c .; }

wide_job() { # wide_job NETWORK TARGET
    local network=$1 target=$2 ours nmap arp rss
    ours=$(bounded "$work/ours" 600 /usr/bin/time -f %M -o "$work/rss" "$LANWICK_CLI" -q discover "$network")
    rss=$(cat "$work/rss")
    nmap=$(bounded "$work/nmap" "$PEER_BOUND_S" nmap -sn -n "$network")
    arp=$(bounded "$work/arp" 600 arp-scan -I w0 "$network")
    local nmap_found
    nmap_found=$(found_nmap "$work/nmap")
    printf '%-16s %9s ms %13s %13s %7s %6s %9s %8s kB  %s\n' "$network" "$ours" "$nmap" "$arp" \
        "$(found_ours "$work/ours")" "${nmap_found:--}" "$(found_arp_scan "$work/arp")" "$rss" "$target"
}

echo
printf '%-16s %12s %13s %13s %7s %6s %9s %11s  %s\n' "As root, once" "lanwick-cli" "nmap -sn" "arp-scan" "Found" \
    "nmap" "arp-scan" "Memory" "Target"
wide_job 10.100.0.0/24 "no slower than nmap -sn; 2 of 2 (with this machine)"
wide_job 10.100.0.0/20 "at most half of arp-scan's run; 5 of 5"
wide_job 10.100.0.0/16 "at most half of arp-scan's run; 7 of 7"
ip neigh flush dev w0
start=$EPOCHREALTIME
"${unprivileged[@]}" "$LANWICK_CLI" -q discover 10.100.0.0/20 >"$work/ours" 2>&1
end=$EPOCHREALTIME
printf '%-16s %9s ms  as an unprivileged user, found %s of 5 (the kernel resolves at most half its table every 3 s)\n' \
    10.100.0.0/20 $(((${end/./} - ${start/./}) / 1000)) "$(found_ours "$work/ours")"

# The names: who names which device of rig/names.sh (four named devices
# beside one that names itself by LLMNR, one with terminal escapes and one
# that names itself nothing), lanwick-cli beside nbtscan and nmap -sn (its
# names are reverse DNS's), as root; then the time of the sweep beside
# nmap -sn's without DNS.
. "$LANWICK_TOP/tests/rig/names.sh"
"$LANWICK_CLI" -q --json discover 10.96.0.0/24 2>&1 | python3 -c '
import json, sys
for device in json.load(sys.stdin)["results"]:
    if device["name"]:
        print(device["address"], device["name"].encode("unicode_escape").decode(), "(" + device["name_source"] + ")")
' >"$work/ours"
nbtscan -q 10.96.0.0/24 >"$work/nbtscan" 2>&1
nmap -sn 10.96.0.0/24 >"$work/nmap" 2>&1
echo
printf '%-12s %-36s %-14s %s\n' "Device" "lanwick-cli (source)" "nbtscan" "nmap -sn"
named_ours=0 named_nbtscan=0 named_nmap=0
for number in 10 11 12 13 14 15 16; do
    address=10.96.0.$number
    ours=$(awk -v a="$address" '$1 == a { $1 = ""; print substr($0, 2) }' "$work/ours")
    nbt=$(awk -v a="$address" '$1 == a { print $2 }' "$work/nbtscan")
    nm=$(sed -n "s/^Nmap scan report for \(.*\) (${address//./\\.})\$/\1/p" "$work/nmap")
    [ -n "$ours" ] && named_ours=$((named_ours + 1))
    [ -n "$nbt" ] && named_nbtscan=$((named_nbtscan + 1))
    [ -n "$nm" ] && named_nmap=$((named_nmap + 1))
    printf '%-12s %-36s %-14s %s\n' "$address" "${ours:--}" "${nbt:--}" "${nm:--}"
done
printf '%-12s %-36s %-14s %s\n' "Named" "$named_ours of 7" "$named_nbtscan of 7" "$named_nmap of 7"
ours=() peer=()
for ((i = 0; i < RUNS; i++)); do
    start=$EPOCHREALTIME; "$LANWICK_CLI" -q discover 10.96.0.0/24 >/dev/null 2>&1; end=$EPOCHREALTIME
    ours+=($(((${end/./} - ${start/./}) / 1000)))
    start=$EPOCHREALTIME; nmap -sn -n 10.96.0.0/24 >/dev/null 2>&1; end=$EPOCHREALTIME
    peer+=($(((${end/./} - ${start/./}) / 1000)))
done
printf 'Naming sweep of 10.96.0.0/24 (median of %s): lanwick-cli %s ms, nmap -sn -n %s ms (target: no slower)\n' \
    "$RUNS" "$(median "${ours[@]}")" "$(median "${peer[@]}")"
rm -rf "$work"
. "$LANWICK_TOP/bench/real-names-jobs.sh"
