# Sourced inside the benchmark's sandbox before the Windows program starts:
# listeners on a few loopback ports, then the same scans done natively.
sandbox_background "$LANWICK_FLOOR" listen 22 80 135 443 1023
sleep 0.2
for _ in 1 2 3; do
    "$LANWICK_FLOOR" scan 127.0.0.1
done
for _ in 1 2 3; do
    start=$(date +%s%N)
    nmap -sT -p0-1023 -n -Pn 127.0.0.1 >/dev/null
    end=$(date +%s%N)
    echo "nmap -sT -p0-1023 -n -Pn 127.0.0.1: $(( (end - start) / 1000000 )) ms"
done
for _ in 1 2 3; do
    start=$(date +%s%N)
    for n in $(seq 0 255); do getent hosts "127.0.0.$n" || true; done >/dev/null
    end=$(date +%s%N)
    echo "getent hosts over 127.0.0.0-255: $(( (end - start) / 1000000 )) ms"
done
