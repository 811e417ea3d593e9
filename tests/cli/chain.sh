# The console program's path tests: the router chain of tests/rig/chain.sh,
# its routers answering without Linux's limit on ICMP errors and router 5
# losing none of its answers, so that the tests' many traces in a row each
# get every answer there is. (The report test and the benchmark keep the
# limits and the loss: tests/rig/chain.sh as it is.)
. "$(dirname "${BASH_SOURCE[0]}")/../rig/chain.sh"
for router in "${CHAIN_ROUTERS[@]}"; do
    ip netns exec "$router" sysctl -qw net.ipv4.icmp_ratelimit=0
done
ip netns exec r5 iptables-legacy -F OUTPUT
# The TCP trace's: a server behind a firewall that drops ICMP, a path
# over IPv6, and a target that rejects ports with its own unreachable.
. "$(dirname "${BASH_SOURCE[0]}")/../rig/firewalled.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../rig/ipv6.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../rig/lossy.sh"
