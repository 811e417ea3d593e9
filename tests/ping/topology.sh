# The ping tests' network: this sandbox (10.77.1.1) behind one router to a
# host that never answers echo requests; the router answers "unreachable"
# for 10.77.3.3.
sandbox_router r1
sandbox_host silent
sandbox_link - c0 10.77.1.1/24 r1 r1c 10.77.1.2/24
sandbox_link r1 r1s 10.77.2.1/24 silent s0 10.77.2.2/24
sandbox_route - 10.77.0.0/16 10.77.1.2
sandbox_route silent 10.77.0.0/16 10.77.2.1
ip netns exec silent sysctl -qw net.ipv4.icmp_echo_ignore_all=1
ip -n r1 route add unreachable 10.77.3.3/32
