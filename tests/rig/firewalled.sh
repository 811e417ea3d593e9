# A server behind a firewall that drops ICMP, three hops away: two routers,
# then the target, which drops echo requests, listens on TCP 443, resets
# connections to TCP 81 (nothing listens there) and drops every other TCP
# port. For the TCP trace's tests and benchmark, sourced inside their
# sandbox.
FIREWALLED_TARGET=10.94.5.2
sandbox_chain f 10.94 2 fc0
for router in f1 f2; do
    ip netns exec "$router" sysctl -qw net.ipv4.icmp_ratelimit=0
done
sandbox_drop ft -p icmp --icmp-type echo-request
sandbox_drop ft -p tcp -m multiport ! --dports 443,81
sandbox_background ip netns exec ft "$SANDBOX_RIG/listen" 443
sandbox_await_listening ft 443
# The first packet to a new neighbour waits for its address to resolve.
ip netns exec ft ping -c 1 -W 1 10.94.5.1 >/dev/null 2>&1
ip netns exec f1 ping -c 1 -W 1 10.94.10.1 >/dev/null 2>&1
for _ in $(seq 50); do
    ip netns exec ft ss -Htln | grep -q ':443 ' && break
    sleep 0.1
done
