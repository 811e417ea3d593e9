# A path over a wire whose round trip can become 200 ms slower (100 ms each
# way) in the middle of a run (tests/rig/wire, between this sandbox and the
# first router: SIGUSR1 to $WIRE_PID makes it slow, SIGUSR2 fast again):
#
#   this sandbox 10.93.0.1 --wire-- s1 10.93.0.2 -- 10.93.1.2 (the target)
#
# Sourced inside a sandbox (netns-run, wine-run).
WIRE_TARGET=10.93.1.2
WIRE_HOLD_MS=100

sandbox_host wire
sandbox_router s1
sandbox_host st
ip link add sw0 type veth peer name w0 netns wire
ip -n s1 link add s1a type veth peer name w1 netns wire
for end in w0 w1; do
    ip -n wire link set "$end" promisc on up
done
ip addr add 10.93.0.1/24 dev sw0
ip link set sw0 up
ip -n s1 addr add 10.93.0.2/24 dev s1a
ip -n s1 link set s1a up
sandbox_link s1 s1b 10.93.1.1/24 st t0 "$WIRE_TARGET/24"
sandbox_route - 10.93.1.0/24 10.93.0.2
sandbox_route st 10.93.0.0/16 10.93.1.1
sandbox_background ip netns exec wire "$SANDBOX_RIG/wire" w0 w1 "$WIRE_HOLD_MS" "$SANDBOX_DIR/wire.ready"
export WIRE_PID=${SANDBOX_JOBS[-1]}
for _ in $(seq 100); do
    [ -s "$SANDBOX_DIR/wire.ready" ] && break
    sleep 0.05
done
