# Sourced inside the console benchmark's sandbox: the trace tests' three-hop
# network, the IPv6 rig (a router and a host), the segment of five devices
# and the LAN's firewalled host, listeners on five loopback ports, then each
# job timed.
set +e
. "$LANWICK_TOP/tests/trace/topology.sh"
. "$LANWICK_TOP/tests/rig/ipv6.sh"
. "$LANWICK_TOP/tests/rig/segment.sh"
. "$LANWICK_TOP/tests/rig/lan.sh"
sandbox_background "$LANWICK_FLOOR" listen 22 80 135 443 1023
sleep 0.2

# The median of RUNS (21 unless set) runs of a command, in milliseconds with
# one decimal.
median_ms() {
    local runs=() start end
    for _ in $(seq "${RUNS:-21}"); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        runs+=($(( ${end/./} - ${start/./} )))
    done
    local middle
    middle=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n "$(( (${#runs[@]} + 1) / 2 ))p")
    printf '%d.%d' $((middle / 1000)) $((middle % 1000 / 100))
}

row() { # row JOB TARGET LANWICK-COMMAND -- PEER-COMMAND
    local job=$1 target=$2
    shift 2
    local ours=() peer=()
    while [ "$1" != -- ]; do ours+=("$1"); shift; done
    shift
    peer=("$@")
    local a b
    a=$(median_ms "${ours[@]}")
    b=$(median_ms "${peer[@]}")
    printf '%-36s %9s ms %9s ms %6.2fx   %-22s %s\n' "$job" "$a" "$b" "$(echo "$a / $b" | bc -l)" "$target" "${peer[*]}"
}

printf '%-36s %12s %12s %7s   %-22s %s\n' "Job (median of 21 runs)" "lanwick-cli" "Peer" "Ratio" "Target" "Peer command"
row "Scan ports 0-1023 of 127.0.0.1" "at most 0.5x" \
    "$LANWICK_CLI" -q scanport 127.0.0.1 -- nmap -sT -p0-1023 -n -Pn 127.0.0.1
row "Ping 256 x 0 bytes to 127.0.0.1" "within 1.5x" \
    "$LANWICK_CLI" -q ping 127.0.0.1 -n 256 -l 0 -- ping -c 256 -i 0 -q -s 0 127.0.0.1
row "Trace across three hops" "no slower (1x)" \
    "$LANWICK_CLI" -q trace 10.78.3.2 -- traceroute -I -n 10.78.3.2
row "Scan IP 127.0.0.0-255, 4 named" "no slower (1x)" \
    "$LANWICK_CLI" -q scanip 127.0.0 0 255 -- nmap -sL --system-dns 127.0.0.0/24
row "Scan ports 0-1023 of ::1" "at most 0.5x" \
    "$LANWICK_CLI" -q scanport ::1 -- nmap -6 -sT -p0-1023 -n -Pn ::1
row "Ping 256 x 0 bytes to ::1" "within 1.5x" \
    "$LANWICK_CLI" -q ping ::1 -n 256 -l 0 -- ping -6 -c 256 -i 0 -q -s 0 ::1
row "Trace across a router over IPv6" "no slower (1x)" \
    "$LANWICK_CLI" -q trace "$V6_HOST" -- traceroute -6 -I -n "$V6_HOST"
# The network scans take seconds to a minute: timed once (the segment's
# neighbour entries flushed first, as a real LAN's are mostly stale).
ip neigh flush dev s0
RUNS=1 row "Scan 22,80,443 of a /24 (once)" "no slower (1x)" \
    "$LANWICK_CLI" -q scanport 10.95.0.0/24 -p 22,80,443 -- nmap -sT -n -p 22,80,443 10.95.0.0/24
RUNS=1 row "All ports, firewalled, no -w (once)" "at most 0.5x" \
    "$LANWICK_CLI" -q scanport "$LAN_FIREWALLED" -p 0-65535 -- \
    nmap -sT -T4 --max-retries 0 -n -Pn -p0-65535 "$LAN_FIREWALLED"
echo "Floor: $("$LANWICK_FLOOR" scan 127.0.0.1) (a bare C loop of 32 x 32 connects)"
echo "Process start alone: $(median_ms /bin/true) ms (/bin/true)"
