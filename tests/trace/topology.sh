# The trace tests' network, all inside this run's namespaces:
#   this sandbox 10.78.1.1 -- r1 -- 10.78.2.0/24 -- r2 -- target 10.78.3.2
#                                                    r2 -- silent 10.78.4.2 (answers nothing)
#                     r1 -- 10.78.5.0/24 -- r3, which answers "unreachable" for 10.78.9.9
# r3 sends nothing else: a router that has just sent a time-exceeded message
# to a host stays silent about unreachable addresses for a second.
sandbox_router r1
sandbox_router r2
sandbox_router r3
sandbox_host target
sandbox_host silent
sandbox_link - c0 10.78.1.1/24 r1 r1a 10.78.1.2/24
sandbox_link r1 r1b 10.78.2.1/24 r2 r2a 10.78.2.2/24
sandbox_link r2 r2b 10.78.3.1/24 target t0 10.78.3.2/24
sandbox_link r2 r2c 10.78.4.1/24 silent s0 10.78.4.2/24
sandbox_link r1 r1d 10.78.5.1/24 r3 r3a 10.78.5.2/24
sandbox_route - 10.78.0.0/16 10.78.1.2
sandbox_route r1 10.78.0.0/16 10.78.2.2
sandbox_route r1 10.78.9.0/24 10.78.5.2
sandbox_route r3 10.78.0.0/16 10.78.5.1
sandbox_route r2 10.78.1.0/24 10.78.2.1
sandbox_route target 10.78.0.0/16 10.78.3.1
sandbox_route silent 10.78.0.0/16 10.78.4.1
ip netns exec silent sysctl -qw net.ipv4.icmp_echo_ignore_all=1
ip -n r3 route add unreachable 10.78.9.9/32
# A gateway that redirects (tests/rig/redirect.sh): 10.97.1.2 to .5 behind it.
. "$(dirname "${BASH_SOURCE[0]}")/../rig/redirect.sh"
