# Sourced inside the benchmark's sandbox before the Windows program starts:
# the same job done by the system's own ping, for comparison.
start=$(date +%s%N)
ping -c 256 -i 0 -q 127.0.0.1 >/dev/null
end=$(date +%s%N)
echo "ping -c 256 -i 0 -q 127.0.0.1: $(( (end - start) / 1000000 )) ms"
