# A segment of devices that name themselves in different ways, for the
# naming tests and benchmark that source it inside their sandbox: a switch
# (namespace "names") with this sandbox and seven devices, each answering
# echo and refusing connects.
#
#   10.96.0.1   this sandbox
#   10.96.0.10  multicast DNS only: kitchen-speaker.local
#   10.96.0.11  NetBIOS only: OFFICE-PC
#   10.96.0.12  multicast DNS (nas.local) and NetBIOS (NAS)
#   10.96.0.13  reverse DNS only (the hosts file): printer.names.test
#   10.96.0.14  names itself nothing
#   10.96.0.15  multicast DNS, a name with terminal escapes in it
#   10.96.0.16  LLMNR only: WIN-LAPTOP
NAMES_NETWORK=10.96.0

sandbox_switch names
sandbox_port names - n0 "$NAMES_NETWORK.1/24"
for number in 10 11 12 13 14 15 16; do
    sandbox_host "named$number"
    sandbox_port names "named$number" d0 "$NAMES_NETWORK.$number/24"
done
namer() { # namer NUMBER ARGS...: the device's own name services
    local number=$1
    shift
    sandbox_background ip netns exec "named$number" "$SANDBOX_RIG/namer" "$NAMES_NETWORK.$number" "$@"
}
namer 10 --mdns kitchen-speaker.local
namer 11 --netbios OFFICE-PC
namer 12 --mdns nas.local --netbios NAS
namer 15 --mdns "$(printf 'evil\033[2J\033]0;pwned\007.local')"
namer 16 --llmnr WIN-LAPTOP
printf '10.96.0.13\tprinter.names.test\n' >>"$SANDBOX_DIR/hosts"
# Until every device's services listen.
for _ in $(seq 50); do
    listening=0
    for number in 10 11 12 15 16; do
        ip netns exec "named$number" ss -Hun state unconnected | grep -q . && listening=$((listening + 1))
    done
    [ "$listening" -eq 5 ] && break
    sleep 0.1
done
