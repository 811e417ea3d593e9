# The LANs discover is tried on: the segment of five devices, the wide
# network, and the devices that name themselves.
. "$SANDBOX_RIG/segment.sh"
. "$SANDBOX_RIG/wide.sh"
. "$SANDBOX_RIG/names.sh"
