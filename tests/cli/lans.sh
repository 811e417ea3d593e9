# The LANs discover is tried on: the segment of five devices and the wide
# network.
. "$SANDBOX_RIG/segment.sh"
. "$SANDBOX_RIG/wide.sh"
