# A segment whose gateway sends ICMP redirects, as a router does that
# forwards a packet back out of the segment it came from: this sandbox
# reaches 10.97.1.0/24 through its gateway, whose way there is another
# router on the same segment. The gateway forwards every request all the
# same and tells the sender of the better way with a redirect; this sandbox
# takes no redirects (as a host whose administrator turned them off), so
# each request may draw another, as far as the gateway's limit allows: to
# each sender, 9 redirects ever further apart (20 ms, 40 ms, 80 ms, ...),
# then none until it has sent nothing to redirect for 20 s. So that each
# test has that whole allowance, each of the targets 10.97.1.2 to .5 is
# reached from an address of its own, 10.97.0.10 to .13.
#
#   this sandbox 10.97.0.1 --switch-- gateway 10.97.0.2
#                                 `-- router 10.97.0.3 -- 10.97.1.2 to .5 (the targets)
#
# Sourced inside a sandbox (netns-run, wine-run).
REDIRECT_GATEWAY=10.97.0.2
REDIRECT_ROUTER=10.97.0.3
REDIRECT_TARGETS=(10.97.1.2 10.97.1.3 10.97.1.4 10.97.1.5)

sysctl -qw net.ipv4.conf.all.accept_redirects=0 net.ipv4.conf.default.accept_redirects=0
sandbox_switch rswitch
sandbox_router gateway
sandbox_router router
sandbox_host beyond
ip netns exec gateway sysctl -qw net.ipv4.conf.all.send_redirects=1 net.ipv4.conf.default.send_redirects=1
sandbox_port rswitch - rd0 10.97.0.1/24
sandbox_port rswitch gateway g0 "$REDIRECT_GATEWAY/24"
sandbox_port rswitch router o0 "$REDIRECT_ROUTER/24"
sandbox_link router o1 10.97.1.1/24 beyond b0 "${REDIRECT_TARGETS[0]}/24"
for index in "${!REDIRECT_TARGETS[@]}"; do
    [ "$index" -gt 0 ] && ip -n beyond addr add "${REDIRECT_TARGETS[$index]}/24" dev b0
    ip addr add "10.97.0.$((10 + index))/24" dev rd0
    ip route add "${REDIRECT_TARGETS[$index]}/32" via "$REDIRECT_GATEWAY" src "10.97.0.$((10 + index))"
done
sandbox_route gateway 10.97.1.0/24 "$REDIRECT_ROUTER"
sandbox_route beyond 10.97.0.0/16 10.97.1.1
sysctl -qw net.ipv4.conf.rd0.accept_redirects=0
