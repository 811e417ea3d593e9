# The responsiveness tests' network: one link out of this sandbox to a
# neighbour namespace, and an address on it that no machine owns: frames to
# 10.79.1.9 leave at once and nothing ever answers them.
sandbox_host void
sandbox_link - c0 10.79.1.1/24 void v0 10.79.1.2/24
ip neigh add 10.79.1.9 lladdr 02:00:00:00:00:09 dev c0 nud permanent
