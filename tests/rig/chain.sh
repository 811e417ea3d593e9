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

for k in 1 2 3 4 5 6; do
    sandbox_router "r$k"
    ip netns exec "r$k" sysctl -qw net.ipv4.icmp_ratelimit=1000
done
sandbox_host target
sandbox_link - c0 10.90.10.1/24 r1 r1a 10.90.10.2/24
for k in 1 2 3 4 5; do
    sandbox_link "r$k" "r${k}b" "10.90.1$k.1/24" "r$((k + 1))" "r$((k + 1))a" "10.90.1$k.2/24"
done
sandbox_link r6 r6b 10.90.5.1/24 target t0 "$CHAIN_TARGET/24"
sandbox_route - 10.90.0.0/16 10.90.10.2
for k in 1 2 3 4 5; do
    sandbox_route "r$k" 10.90.0.0/16 "10.90.1$k.2"
done
for k in 2 3 4 5 6; do
    sandbox_route "r$k" 10.90.10.0/24 "10.90.1$((k - 1)).1"
done
sandbox_route target 10.90.0.0/16 10.90.5.1
ip -n r6 route add blackhole 10.90.9.0/24
ip -n r6 route add unreachable 10.90.8.0/24
for k in 3 4; do
    ip netns exec "r$k" iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded -j DROP
done
ip netns exec r5 iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded \
    -m statistic --mode nth --every 5 --packet 4 -j DROP
