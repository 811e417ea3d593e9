# The LANs whose names discover and host are tried on: devices that name
# themselves with the real implementations, odd names, a late device and
# ghosts; and a segment of many devices that name themselves.
. "$SANDBOX_RIG/real-names.sh"
. "$SANDBOX_RIG/crowd.sh"
