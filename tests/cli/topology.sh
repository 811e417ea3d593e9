# The console program's tests' network: the trace tests' routers and hosts,
# an address on this sandbox's own link that no machine owns, where echo
# requests and connections go unanswered, and a route whose second router
# sends no time-exceeded answers (its firewall drops them):
#   this sandbox -- r1 -- 10.78.6.0/24 -- mute -- far 10.78.7.2
. "$(dirname "${BASH_SOURCE[0]}")/../trace/topology.sh"
ip neigh add 10.78.1.9 lladdr 02:00:00:00:00:09 dev c0 nud permanent
sandbox_router mute
sandbox_host far
sandbox_link r1 r1e 10.78.6.1/24 mute m0 10.78.6.2/24
sandbox_link mute m1 10.78.7.1/24 far f0 10.78.7.2/24
sandbox_route r1 10.78.7.0/24 10.78.6.2
sandbox_route mute 10.78.0.0/16 10.78.6.1
sandbox_route far 10.78.0.0/16 10.78.7.1
ip netns exec mute iptables-legacy -A OUTPUT -p icmp --icmp-type time-exceeded -j DROP
# A host that answers this sandbox's second address and drops the echo
# requests of its first, as a host answers another pinger beside ours:
#   this sandbox 10.78.10.1 (and .3) -- picky 10.78.10.2
sandbox_host picky
sandbox_link - c2 10.78.10.1/24 picky p0 10.78.10.2/24
ip addr add 10.78.10.3/24 dev c2
ip netns exec picky iptables-legacy -A INPUT -s 10.78.10.1 -p icmp --icmp-type echo-request -j DROP
