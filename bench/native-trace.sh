# Sourced inside the benchmark's sandbox before the Windows program starts:
# builds the trace tests' network, then times traceroute and mtr on it.
. "$LANWICK_TOP/tests/trace/topology.sh"
time_ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
for target in 10.78.3.2 127.0.0.1; do
    best=999999999
    for _ in 1 2 3 4 5; do
        us=$(time_ms traceroute -I -n "$target")
        [ "$us" -lt "$best" ] && best=$us
    done
    echo "traceroute -I -n $target: best $((best / 1000)).$(printf '%03d' $((best % 1000))) ms of 5 runs"
    best=999999999
    for _ in 1 2 3 4 5; do
        us=$(time_ms mtr -r -c 1 -n "$target")
        [ "$us" -lt "$best" ] && best=$us
    done
    echo "mtr -r -c 1 -n $target: best $((best / 1000)).$(printf '%03d' $((best % 1000))) ms of 5 runs"
done
