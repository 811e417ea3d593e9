# IPv6 beside IPv4: this sandbox fd00:91::1 -- router -- host fd00:92::2,
# which listens on TCP ports 22 and 80, and link-local addresses on the
# first link (fe80::1 here, fe80::2 at the router). Addresses are added
# without duplicate address detection (nodad), so they are usable at once;
# the path is settled with one echo, as neighbour discovery may lose the
# first packet to a new neighbour. Sourced inside a sandbox.
V6_HOST=fd00:92::2
V6_ROUTER=fd00:91::2
sandbox_host6() {
    sandbox_host "$1"
    ip netns exec "$1" sysctl -qw net.ipv6.icmp.ratelimit=0
}
sandbox_host6 router6
sandbox_host6 host6
ip netns exec router6 sysctl -qw net.ipv6.conf.all.forwarding=1
ip link add c6 type veth peer name r6a netns router6
ip link add r6b netns router6 type veth peer name h6 netns host6
ip addr add fd00:91::1/64 dev c6 nodad
ip addr add fe80::1/64 dev c6 nodad
ip -n router6 addr add "$V6_ROUTER/64" dev r6a nodad
ip -n router6 addr add fe80::2/64 dev r6a nodad
ip -n router6 addr add fd00:92::1/64 dev r6b nodad
ip -n host6 addr add "$V6_HOST/64" dev h6 nodad
ip link set c6 up
ip -n router6 link set r6a up
ip -n router6 link set r6b up
ip -n host6 link set h6 up
ip -6 route add fd00:92::/64 via "$V6_ROUTER"
ip -n host6 -6 route add fd00:91::/64 via fd00:92::1
sandbox_background ip netns exec host6 "$SANDBOX_RIG/listen" 22 80
sandbox_await_listening host6 22 80
ping -6 -c 1 -W 2 "$V6_HOST" >/dev/null 2>&1 || true
