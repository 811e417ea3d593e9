# The networks scanport is tried on: the segment of five devices that
# accept, refuse and drop connects, and the LAN's firewalled and refusing
# hosts.
. "$SANDBOX_RIG/segment.sh"
. "$SANDBOX_RIG/lan.sh"
