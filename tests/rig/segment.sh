# A LAN segment as users have it, for the discovery tests and benchmark that
# source it inside their sandbox: a switch (a bridge in namespace "switch")
# with this sandbox and five devices on it, each with a MAC from a real
# maker's block, and a name for an address where nothing lives.
#
#   10.95.0.1   this sandbox (a locally administered MAC, as veth pairs get)
#   10.95.0.10  nas.segment.test, answers echo, listens on TCP 22   Raspberry Pi Foundation
#   10.95.0.11  no name, answers echo, refuses TCP                  Google, Inc.
#   10.95.0.12  drops every IP packet (answers only ARP)             Raspberry Pi Trading Ltd
#   10.95.0.13  listens on TCP 443, drops every other IP packet     TELEPLATFORMS (a 36-bit block)
#   10.95.0.14  ignores echo, refuses TCP                           locally administered
#   10.95.0.97  a phone that left: its entry made while it was there, then
#               its link removed                                 Apple, Inc.
#   10.95.0.98  a phone that left long ago: a stale entry planted, nobody
#               owns the address                                 Apple, Inc.
#   10.95.0.99  ghost.segment.test: nothing there
#
# The two that left are ghosts: the kernel never collects a small table's
# stale entries (gc_thresh1), so they keep their MACs; neither is a device.
#
# This sandbox's neighbour entries go stale within about a second
# (base_reachable_time_ms 500), as most of a real LAN's table is: an entry is
# confirmed only by the device's ARP answer, not by its echo replies.
#
# Names come from the sandbox's hosts file.
SEGMENT_NETWORK=10.95.0
SEGMENT_DEVICES=(10.95.0.10=b8:27:eb:00:00:10 10.95.0.11=00:1a:11:00:00:11 10.95.0.12=dc:a6:32:00:00:12
                 10.95.0.13=70:b3:d5:f2:f0:13 10.95.0.14=02:00:00:00:00:14)
SEGMENT_GHOSTS=(10.95.0.97=3c:22:fb:00:00:97 10.95.0.98=f0:18:98:00:00:98)

sandbox_switch switch

sandbox_port switch - s0 "$SEGMENT_NETWORK.1/24"
sysctl -qw net.ipv4.neigh.s0.base_reachable_time_ms=500
index=0
for device in "${SEGMENT_DEVICES[@]}"; do
    sandbox_host "dev$index"
    sandbox_port switch "dev$index" d0 "${device%%=*}/24" "${device#*=}"
    index=$((index + 1))
done
sandbox_background ip netns exec dev0 "$SANDBOX_RIG/listen" 22
sandbox_await_listening dev0 22
sandbox_drop dev2 -p all
sandbox_drop dev3 -p icmp
sandbox_drop dev3 -p tcp ! --dport 443
sandbox_background ip netns exec dev3 "$SANDBOX_RIG/listen" 443
sandbox_await_listening dev3 443
sandbox_drop dev4 -p icmp
printf '10.95.0.10\tnas.segment.test\n10.95.0.99\tghost.segment.test\n' >>"$SANDBOX_DIR/hosts"

sandbox_host gone
sandbox_port switch gone d0 "${SEGMENT_GHOSTS[0]%%=*}/24" "${SEGMENT_GHOSTS[0]#*=}"
ping -c 1 -W 2 -q "${SEGMENT_GHOSTS[0]%%=*}" >/dev/null
ip -n gone link del d0
ip neigh add "${SEGMENT_GHOSTS[1]%%=*}" lladdr "${SEGMENT_GHOSTS[1]#*=}" dev s0 nud stale
