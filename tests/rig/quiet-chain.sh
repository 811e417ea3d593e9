# A path whose routers 2 to 5 never send time-exceeded (their firewalls drop
# it), so that four silent hops stand between the first router and the
# target at hop 6:
#
#   this sandbox 10.91.10.1 -- q1 -- q2 -- q3 -- q4 -- q5 -- 10.91.5.2
#
# Sourced inside a sandbox (netns-run, wine-run).
QUIET_TARGET=10.91.5.2

sandbox_chain q 10.91 5 qc0
for k in 2 3 4 5; do
    ip netns exec "q$k" iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded -j DROP
done
