# Sourced inside the console benchmark's sandbox: the trace tests' three-hop
# network, the IPv6 rig (a router and a host), the wide LAN (two of its
# first 200 addresses answer), listeners on five loopback ports, then each
# job timed.
set +e
. "$LANWICK_TOP/tests/trace/topology.sh"
. "$LANWICK_TOP/tests/rig/ipv6.sh"
. "$LANWICK_TOP/tests/rig/wide.sh"
mapfile -t wide_hosts < <(seq -f 10.100.0.%g 1 200)
wide_list=$(mktemp)
printf '%s\n' "${wide_hosts[@]}" >"$wide_list"
sandbox_background "$LANWICK_FLOOR" listen 22 80 135 443 1023
sleep 0.2

. "$LANWICK_TOP/bench/rows.sh"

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
row "Ping 200 hosts 3 times each" "no slower (1x)" \
    "$LANWICK_CLI" -q ping "${wide_hosts[@]}" -n 3 -w 500 -- fping -q -C 3 -t 500 -f "$wide_list"
echo "Floor: $("$LANWICK_FLOOR" scan 127.0.0.1) (a bare C loop of 32 x 32 connects)"
echo "Process start alone: $(median_ms /bin/true) ms (/bin/true)"
