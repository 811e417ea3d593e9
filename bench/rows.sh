# The median and row of the console benchmark's tables, sourced by its jobs.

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

