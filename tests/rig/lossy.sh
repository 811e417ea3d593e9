# A short path whose first router loses every second time-exceeded it
# sends (as a router that limits its ICMP errors loses them), to a target
# behind a firewall: it listens on TCP 443, rejects TCP 82 with port
# unreachable and TCP 83 with administratively prohibited (iptables REJECT,
# from its own address) and drops TCP 22. Over IPv4 and IPv6 alike.
#
#   this sandbox 10.95.10.1 -- l1 -- l2 -- target 10.95.5.2
#                fd00:95:10::1           fd00:95:5::2
#
# Link k (k = 0, 1) is 10.95.1k.0/24 and fd00:95:1k::/64, its near end .1
# (::1) and its far end .2 (::2); the last link is 10.95.5.0/24 and
# fd00:95:5::/64. Sourced inside a sandbox (netns-run).
LOSSY_TARGET=10.95.5.2
LOSSY_TARGET6=fd00:95:5::2
LOSSY_ROUTER=10.95.10.2
LOSSY_ROUTER6=fd00:95:10::2

sandbox_chain l 10.95 2 lc0
for host in l1 l2 lt; do
    ip netns exec "$host" sysctl -qw net.ipv6.icmp.ratelimit=0
done
for router in l1 l2; do
    ip netns exec "$router" sysctl -qw net.ipv6.conf.all.forwarding=1
done
ip addr add fd00:95:10::1/64 dev lc0 nodad
ip -n l1 addr add "$LOSSY_ROUTER6/64" dev l1a nodad
ip -n l1 addr add fd00:95:11::1/64 dev l1b nodad
ip -n l2 addr add fd00:95:11::2/64 dev l2a nodad
ip -n l2 addr add fd00:95:5::1/64 dev l2b nodad
ip -n lt addr add "$LOSSY_TARGET6/64" dev t0 nodad
ip -6 route add fd00:95::/32 via "$LOSSY_ROUTER6"
ip -n l1 -6 route add fd00:95:5::/64 via fd00:95:11::2
ip -n l2 -6 route add fd00:95:10::/64 via fd00:95:11::1
ip -n lt -6 route add fd00:95::/32 via fd00:95:5::1

ip netns exec l1 iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded \
    -m statistic --mode nth --every 2 --packet 0 -j DROP
ip netns exec l1 ip6tables-legacy -A OUTPUT -p icmpv6 --icmpv6-type time-exceeded \
    -m statistic --mode nth --every 2 --packet 0 -j DROP
ip netns exec lt iptables-legacy -A INPUT -p tcp --dport 82 -j REJECT --reject-with icmp-port-unreachable
ip netns exec lt iptables-legacy -A INPUT -p tcp --dport 83 -j REJECT --reject-with icmp-admin-prohibited
ip netns exec lt iptables-legacy -A INPUT -p tcp --dport 22 -j DROP
ip netns exec lt ip6tables-legacy -A INPUT -p tcp --dport 82 -j REJECT --reject-with icmp6-port-unreachable
ip netns exec lt ip6tables-legacy -A INPUT -p tcp --dport 83 -j REJECT --reject-with icmp6-adm-prohibited
ip netns exec lt ip6tables-legacy -A INPUT -p tcp --dport 22 -j DROP
sandbox_background ip netns exec lt "$SANDBOX_RIG/listen" 443

# The first packet to a new neighbour waits for its address to resolve.
for target in "$LOSSY_TARGET" "$LOSSY_TARGET6"; do
    ping -c 1 -W 2 "$target" >/dev/null 2>&1 || true
done
for _ in $(seq 50); do
    ip netns exec lt ss -Htln | grep -q ':443 ' && break
    sleep 0.1
done
