# A host whose firewall rejects echo requests, at each of its addresses with
# another ICMP destination-unreachable code, as firewalls answer (iptables
# REJECT): network, host, port and protocol unreachable, network and host
# prohibited, administratively prohibited.
#
#   this sandbox 10.98.0.1 -- wall 10.98.0.2 to 10.98.0.8
#
# Sourced inside a sandbox (netns-run, wine-run).
REJECT_CODES=(net-unreachable host-unreachable port-unreachable proto-unreachable net-prohibited
              host-prohibited admin-prohibited)
REJECT_ADDRESSES=()

sandbox_host wall
sandbox_link - j0 10.98.0.1/24 wall w0 10.98.0.2/24
for index in "${!REJECT_CODES[@]}"; do
    address=10.98.0.$((index + 2))
    REJECT_ADDRESSES+=("$address")
    [ "$index" -gt 0 ] && ip -n wall addr add "$address/24" dev w0
    ip netns exec wall iptables-legacy -A INPUT -d "$address" -p icmp --icmp-type echo-request \
        -j REJECT --reject-with "icmp-${REJECT_CODES[$index]}"
done
