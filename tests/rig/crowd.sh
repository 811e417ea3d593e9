# A segment of many devices that name themselves, for the naming tests and
# benchmark that source it inside their sandbox: a switch (namespace
# "crowd") with this sandbox and 150 devices, 10.98.0.10 to 10.98.0.159,
# each answering echo, refusing connects, and naming itself by multicast
# DNS (crowd-N.local) and NetBIOS (CROWD-N), N its address's last number.
# All answer at once, as a busy LAN's devices do.
#
# To stay cheap (a namespace costs about 100 ms to set up here) the devices
# are addresses of one namespace behind one port (so one MAC), served by
# one namer process.
CROWD_NETWORK=10.98.0
CROWD_FIRST=10
CROWD_LAST=159

sandbox_switch crowd
sandbox_port crowd - c0 "$CROWD_NETWORK.1/24"
sandbox_host crowded
sandbox_port crowd crowded d0 "$CROWD_NETWORK.$CROWD_FIRST/24" 02:00:00:00:98:00
for number in $(seq $((CROWD_FIRST + 1)) "$CROWD_LAST"); do
    echo "address add $CROWD_NETWORK.$number/24 dev d0"
done | ip -n crowded -batch -
crowd_addresses=()
for number in $(seq "$CROWD_FIRST" "$CROWD_LAST"); do
    crowd_addresses+=("$CROWD_NETWORK.$number")
done
sandbox_background ip netns exec crowded "$SANDBOX_RIG/namer" "${crowd_addresses[@]}" \
    --mdns 'crowd-{}.local' --netbios 'CROWD-{}'
"$SANDBOX_RIG/ask-name" 20 "$CROWD_NETWORK.$CROWD_FIRST=mdns" "$CROWD_NETWORK.$CROWD_LAST=nbstat"
unset crowd_addresses
