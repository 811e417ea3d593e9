# Sourced inside the trace benchmark's sandbox: the router chain, then each
# job timed once, lanwick-cli beside its peer.
set +e
. "$LANWICK_TOP/tests/rig/chain.sh"
. "$LANWICK_TOP/tests/rig/firewalled.sh"
# The first packet to a new neighbour waits for its address to resolve.
ping -c 1 -W 1 "$CHAIN_TARGET" >/dev/null

# A router answers a burst of six, then one a second: each job starts with
# every router's burst whole again.
refill() { sleep 7; }

# Runs a command once; prints its milliseconds and keeps its output.
timed() { # timed OUTPUT-FILE COMMAND...
    local out=$1 start end
    shift
    refill
    start=$EPOCHREALTIME
    "$@" >"$out" 2>&1
    end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./}) / 1000))
}

ratio() { echo "scale=2; $1 / $2" | bc -l | sed 's/^\./0./'; }

row() { # row JOB OURS PEER PEER-NAME TARGET
    printf '%-46s %8s ms %8s ms %6sx  %-18s %s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4" "$5"
}

work=$(mktemp -d)
printf '%-46s %11s %11s %7s  %-18s %s\n' "Job (one run)" "lanwick-cli" "Peer" "Ratio" "Peer" "Target"

ours=$(timed "$work/past" "$LANWICK_CLI" -q trace "$CHAIN_TARGET" --keep-going)
peer=$(timed "$work/past-peer" traceroute -I -n "$CHAIN_TARGET")
row "Past two silent routers (--keep-going)" "$ours" "$peer" "traceroute -I" "within 2x or 250 ms"

ours=$(timed "$work/tail" "$LANWICK_CLI" -q trace "$CHAIN_SILENT_TAIL" --keep-going)
peer=$(timed "$work/tail-peer" traceroute -I -n -w 5 "$CHAIN_SILENT_TAIL")
row "Up a silent tail (--keep-going, -w 5000)" "$ours" "$peer" "traceroute -I -w 5" "within 0.5x"
mtr=$(timed "$work/tail-mtr" mtr -n -r -c 3 "$CHAIN_SILENT_TAIL")
row "Up a silent tail, mtr -r -c 3 beside it" "$ours" "$mtr" "mtr -r -c 3" "-"

ours=$(timed "$work/report" "$LANWICK_CLI" -q trace "$CHAIN_TARGET" --report -c 5)
peer=$(timed "$work/report-mtr" mtr -n -r -c 5 "$CHAIN_TARGET")
row "Report, 5 rounds (--report -c 5)" "$ours" "$peer" "mtr -r -c 5" "no slower"

ours=$(timed "$work/tcp" "$LANWICK_CLI" -q trace "$FIREWALLED_TARGET" --tcp -p 443)
peer=$(timed "$work/tcp-peer" traceroute -T -p 443 -n "$FIREWALLED_TARGET")
row "TCP to 443 behind a firewall (--tcp -p 443)" "$ours" "$peer" "traceroute -T" "within 2x or 250 ms; 3 hops"
ours=$(timed "$work/tcp-report" "$LANWICK_CLI" -q trace "$FIREWALLED_TARGET" --tcp -p 443 --report -c 3)
peer=$(timed "$work/tcp-mtr" mtr -n --tcp -P 443 -r -c 3 "$FIREWALLED_TARGET")
row "TCP report, 3 rounds (--report --tcp -c 3)" "$ours" "$peer" "mtr --tcp -r -c 3" "no slower; target 0 %"

echo
echo "Each hop's loss, lanwick-cli --report -c 5 beside mtr -r -c 5 (router 5 loses every fifth answer):"
printf '%-4s %-16s %8s   %-16s %8s\n' "Hop" "lanwick-cli" "Loss%" "mtr" "Loss%"
paste -d' ' <(awk 'NR > 1 { print $1, $2, $3 }' "$work/report") \
    <(awk '/\|--/ { sub(/\.\|--/, "", $1); print $2, $3 }' "$work/report-mtr") |
    awk '{ printf "%-4s %-16s %8s   %-16s %8s\n", $1, $2, $3, $4, $5 }'
echo
echo "lanwick-cli, past the silent routers:"
cat "$work/past"
echo "traceroute -I:"
cat "$work/past-peer"
echo
echo "lanwick-cli --tcp -p 443 behind the firewall, beside traceroute -T -p 443 and mtr --tcp -r -c 3:"
cat "$work/tcp" "$work/tcp-peer" "$work/tcp-report" "$work/tcp-mtr"
rm -rf "$work"
