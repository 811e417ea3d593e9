# A LAN as users have it, for the tests and benchmarks that source it inside
# their sandbox: names from a real DNS server some milliseconds away, a host
# whose firewall drops connects, one that refuses them, and a DNS server that
# never answers.
#
#   this sandbox 10.77.1.1 -- router -- 10.77.2.53  DNS, LANWICK_DNS_DELAY_MS late (default 20)
#                                       10.77.2.54  a DNS server that drops every query
#                                 -- 10.77.3.10  firewalled: 22, 80, 443 open, every other SYN dropped
#                                 -- 10.77.4.11  refusing: 22, 80, 443 open, every other port refuses
#
# Twelve addresses of 10.77.2.0/24 have names (LAN_NAMED); the resolver asks
# 10.77.2.53 (sandbox_resolver "$LAN_SILENT_DNS" switches to the silent one).
LAN_DNS=10.77.2.53
LAN_SILENT_DNS=10.77.2.54
LAN_FIREWALLED=10.77.3.10
LAN_REFUSING=10.77.4.11
LAN_NAMED=(gateway.lan.test=10.77.2.1 nas.lan.test=10.77.2.5 printer.lan.test=10.77.2.9
           dns.lan.test=10.77.2.53 pc-1.lan.test=10.77.2.60 pc-2.lan.test=10.77.2.61
           pc-3.lan.test=10.77.2.62 pc-4.lan.test=10.77.2.63 laptop.lan.test=10.77.2.100
           phone.lan.test=10.77.2.128 tv.lan.test=10.77.2.200 ap.lan.test=10.77.2.254)

sandbox_router router
sandbox_host dns
sandbox_host firewalled
sandbox_host refusing
sandbox_link - c0 10.77.1.1/24 router r0 10.77.1.2/24
sandbox_link router r1 10.77.2.2/24 dns d0 "$LAN_DNS/24"
ip -n dns addr add "$LAN_SILENT_DNS/24" dev d0
sandbox_link router r2 10.77.3.1/24 firewalled f0 "$LAN_FIREWALLED/24"
sandbox_link router r3 10.77.4.1/24 refusing x0 "$LAN_REFUSING/24"
sandbox_route - 10.77.0.0/16 10.77.1.2
sandbox_route dns 10.77.1.0/24 10.77.2.2
sandbox_route firewalled 10.77.1.0/24 10.77.3.1
sandbox_route refusing 10.77.1.0/24 10.77.4.1

sandbox_dns dns "$LAN_DNS" "${LANWICK_DNS_DELAY_MS:-20}" "${LAN_NAMED[@]}"
sandbox_drop dns -d "$LAN_SILENT_DNS" -p udp --dport 53
sandbox_drop firewalled -p tcp -m multiport ! --dports 22,80,443
for host in firewalled refusing; do
    sandbox_background ip netns exec "$host" "$SANDBOX_RIG/listen" 22 80 443
done
for host in firewalled refusing; do
    sandbox_await_listening "$host" 22 80 443
done
sandbox_resolver "$LAN_DNS"
sandbox_await_name dns.lan.test
