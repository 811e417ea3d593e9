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
rm -rf "$work"
