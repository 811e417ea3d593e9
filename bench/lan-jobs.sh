# Sourced inside the LAN benchmark's native sandbox: lanwick-cli and nmap on
# the LAN of tests/rig/lan.sh, each job's median printed as
# "job<TAB>who<TAB>milliseconds".
set +e
. "$LANWICK_TOP/tests/rig/lan.sh"

# The median of RUNS runs of a command, in whole milliseconds.
median_ms() {
    local count=$1 runs=() start end
    shift
    for _ in $(seq "$count"); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        runs+=($(( (${end/./} - ${start/./}) / 1000 )))
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n "$(( (count + 1) / 2 ))p"
}

figure() { # figure JOB WHO RUNS COMMAND...
    local job=$1 who=$2 runs=$3
    shift 3
    printf '%s\t%s\t%s\n' "$job" "$who" "$(median_ms "$runs" "$@")"
}

figure scanip-lan cli 7 "$LANWICK_CLI" -q scanip 10.77.2 0 255
figure scanip-lan nmap 7 nmap -sL 10.77.2.0/24
figure scanip-lan nmap-system-dns 3 nmap -sL --system-dns 10.77.2.0/24
figure scanport-firewalled cli 3 "$LANWICK_CLI" -q scanport "$LAN_FIREWALLED"
figure scanport-firewalled nmap 3 nmap -sT -p0-1023 -n -Pn "$LAN_FIREWALLED"
figure scanport-refusing cli 7 "$LANWICK_CLI" -q scanport "$LAN_REFUSING"
figure scanport-refusing nmap 7 nmap -sT -p0-1023 -n -Pn "$LAN_REFUSING"
sandbox_resolver "$LAN_SILENT_DNS"
figure scanip-silent cli 3 "$LANWICK_CLI" -q scanip 10.77.2 0 7
sandbox_resolver "$LAN_DNS"
