# A path as users have it: six routers in a row, of which the third and the
# fourth never send time-exceeded (their firewalls drop it, as routers that
# filter or rate-limit ICMP do), the fifth drops every fifth of its
# time-exceeded answers, and the routers limit their ICMP errors as Linux
# does by default (a burst of six per destination, then one a second).
#
#   this sandbox 10.90.10.1 -- r1 -- r2 -- r3 -- r4 -- r5 -- r6 -- target 10.90.5.2
#
# Link k (k = 0 to 5) is 10.90.1k.0/24, its near end .1 and its far end .2,
# so router k answers from 10.90.1(k-1).2. Router 6 drops 10.90.9.0/24
# (a blackhole, silent itself) and answers 10.90.8.0/24 unreachable.
# Sourced inside a sandbox (netns-run, wine-run).
CHAIN_TARGET=10.90.5.2
CHAIN_SILENT_TAIL=10.90.9.5
CHAIN_UNREACHABLE=10.90.8.1
CHAIN_ROUTERS=(r1 r2 r3 r4 r5 r6)

sandbox_chain r 10.90 6 c0
for router in "${CHAIN_ROUTERS[@]}"; do
    ip netns exec "$router" sysctl -qw net.ipv4.icmp_ratelimit=1000
done
ip -n r6 route add blackhole 10.90.9.0/24
ip -n r6 route add unreachable 10.90.8.0/24
for k in 3 4; do
    ip netns exec "r$k" iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded -j DROP
done
ip netns exec r5 iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded \
    -m statistic --mode nth --every 5 --packet 4 -j DROP
