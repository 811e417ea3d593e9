# The console program's tests' network: the trace tests' routers and hosts,
# and an address on this sandbox's own link that no machine owns, where echo
# requests and connections go unanswered.
. "$(dirname "${BASH_SOURCE[0]}")/../trace/topology.sh"
ip neigh add 10.78.1.9 lladdr 02:00:00:00:00:09 dev c0 nud permanent
