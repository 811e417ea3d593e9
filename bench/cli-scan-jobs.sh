# Sourced inside a second sandbox of the console benchmark (its router's
# name is the IPv6 rig's too): the segment of five devices that accept,
# refuse and drop connects, and the LAN's firewalled host; each job timed
# once, beside nmap -sT.
set +e
. "$LANWICK_TOP/tests/rig/segment.sh"
. "$LANWICK_TOP/tests/rig/lan.sh"
. "$LANWICK_TOP/bench/rows.sh"

# The network scans take seconds to a minute: timed once (the segment's
# neighbour entries flushed first, as a real LAN's are mostly stale).
ip neigh flush dev s0
RUNS=1 row "Scan 22,80,443 of a /24 (once)" "no slower (1x)" \
    "$LANWICK_CLI" -q scanport 10.95.0.0/24 -p 22,80,443 -- nmap -sT -n -p 22,80,443 10.95.0.0/24
RUNS=1 row "All ports, firewalled, no -w (once)" "at most 0.5x" \
    "$LANWICK_CLI" -q scanport "$LAN_FIREWALLED" -p 0-65535 -- \
    nmap -sT -T4 --max-retries 0 -n -Pn -p0-65535 "$LAN_FIREWALLED"
