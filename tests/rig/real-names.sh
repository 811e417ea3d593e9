# A segment whose devices name themselves with the real implementations
# (not ours, which agree with our own reading of the RFCs), beside names of
# odd form, a device that answers late and ghosts, for the naming tests and
# benchmark that source it inside their sandbox: a switch (namespace
# "real") with this sandbox and these devices, each in a namespace of its
# own, answering echo and refusing connects.
#
#   10.97.0.1   this sandbox
#   10.97.0.10  avahi-daemon: multicast DNS "Küchen Radio.local" (UTF-8)
#   10.97.0.11  samba's nmbd: NetBIOS FILESERVER
#   10.97.0.12  systemd-resolved: LLMNR, its host name resolved-pc
#   10.97.0.13  multicast DNS, a backslash in a label: Flur\Licht.local
#   10.97.0.14  multicast DNS, a dot inside a label: "printer-v1.2" "local"
#   10.97.0.15  multicast DNS answered 450 ms late (a phone asleep in Wi-Fi
#               power save): sleepy-phone.local
#   10.97.0.50  a ghost: a stale neighbour entry of an address nobody owns
#   10.97.0.51  a device that left: it answered, then was unplugged
#   10.97.0.60  a permanent entry with a multicast group's MAC, and
#   10.97.0.255 the broadcast address's permanent entry, as Windows keeps
#               them
#
# The ghosts' entries are planted again whenever the kernel let them go (a
# run's own requests move a stale entry on to failed), so every run meets
# them. The interface keeps the kernel's reachable time (30 s): an entry the
# kernel makes anew counts as confirmed twice that long ago, so a ghost
# planted again during a run never looks confirmed in it. Each daemon's configuration, pid, state and logs live
# in $SANDBOX_DIR/realNN; it is stopped with the sandbox. LANWICK_RESOLVED
# is the folder rig/unpack-resolved unpacked systemd-resolved into.
REAL_NETWORK=10.97.0
REAL_GHOSTS=(10.97.0.50=02:00:00:00:00:50=stale 10.97.0.51=02:00:00:00:00:51=stale
             10.97.0.60=01:00:5e:00:00:fb=permanent 10.97.0.255=ff:ff:ff:ff:ff:ff=permanent)

sandbox_switch real
sandbox_port real - r0 "$REAL_NETWORK.1/24"
for number in 10 11 12 13 14 15 51; do
    sandbox_host "real$number"
    sandbox_port real "real$number" d0 "$REAL_NETWORK.$number/24" "02:00:00:00:00:$number"
done

# real_daemon NUMBER HOSTNAME COMMAND...: a daemon of device NUMBER, in its
# own mount and UTS namespaces over the device's folder.
real_daemon() {
    local number=$1 name=$2
    shift 2
    sandbox_background ip netns exec "real$number" unshare --mount --uts --propagation private -- \
        "$SANDBOX_RIG/device-run" "$SANDBOX_DIR/real$number" "$name" "$@"
}

real_folder() { # real_folder NUMBER: the device's folder, made
    mkdir -p "$SANDBOX_DIR/real$1/run"
    echo "$SANDBOX_DIR/real$1"
}

# avahi-daemon without D-Bus, as root, its pid file in its own /run.
real_avahi() { # real_avahi NUMBER HOSTNAME MDNS-NAME
    local folder
    folder=$(real_folder "$1")
    cat >"$folder/avahi-daemon.conf" <<CONF
[server]
host-name=$3
use-ipv4=yes
use-ipv6=no
allow-interfaces=d0
enable-dbus=no
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
    real_daemon "$1" "$2" avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$folder/avahi-daemon.conf"
}

# samba's nmbd with every folder it writes in the device's.
real_nmbd() { # real_nmbd NUMBER NETBIOS-NAME
    local folder
    folder=$(real_folder "$1")
    mkdir -p "$folder"/{lock,state,cache,private,log,nmbd,ncalrpc,binddns}
    cat >"$folder/smb.conf" <<CONF
[global]
netbios name = $2
workgroup = LANWICK
interfaces = d0
bind interfaces only = yes
dns proxy = no
lock directory = $folder/lock
state directory = $folder/state
cache directory = $folder/cache
private dir = $folder/private
pid directory = $folder/run
ncalrpc dir = $folder/ncalrpc
binddns dir = $folder/binddns
log file = $folder/log/nmbd.log
nmbd:socket dir = $folder/nmbd
CONF
    real_daemon "$1" "$2" nmbd --foreground --no-process-group -s "$folder/smb.conf" -l "$folder/log"
}

# systemd-resolved's LLMNR responder (only LLMNR; no DNS stub, no multicast
# DNS): its name is the host name. It drops root to a systemd-resolve user,
# given in copies of passwd and group.
real_resolved() { # real_resolved NUMBER HOSTNAME
    local folder root=${LANWICK_RESOLVED:?the folder of an unpacked systemd-resolved (rig/unpack-resolved)}/root
    folder=$(real_folder "$1")
    [ -x "$root/lib/systemd/systemd-resolved" ] || { echo "real-names: no systemd-resolved in $root" >&2; return 1; }
    mkdir -p "$folder/run/systemd/resolved.conf.d"
    printf '[Resolve]\nLLMNR=yes\nMulticastDNS=no\nDNSStubListener=no\n' \
        >"$folder/run/systemd/resolved.conf.d/lanwick.conf"
    cp /etc/passwd "$folder/passwd"
    cp /etc/group "$folder/group"
    if ! grep -q '^systemd-resolve:' "$folder/passwd"; then
        echo 'systemd-resolve:x:64990:64990:systemd Resolver:/:/usr/sbin/nologin' >>"$folder/passwd"
        echo 'systemd-resolve:x:64990:' >>"$folder/group"
    fi
    real_daemon "$1" "$2" env LD_LIBRARY_PATH="$root/usr/lib/x86_64-linux-gnu/systemd" SYSTEMD_LOG_LEVEL=debug \
        "$root/lib/systemd/systemd-resolved"
}

real_avahi 10 kuechen-radio 'Küchen Radio'
real_nmbd 11 FILESERVER
real_resolved 12 resolved-pc
sandbox_background ip netns exec real13 "$SANDBOX_RIG/namer" "$REAL_NETWORK.13" --mdns 'Flur\\Licht.local'
sandbox_background ip netns exec real14 "$SANDBOX_RIG/namer" "$REAL_NETWORK.14" --mdns 'printer-v1\.2.local'
sandbox_background ip netns exec real15 "$SANDBOX_RIG/namer" "$REAL_NETWORK.15" --mdns sleepy-phone.local --late-ms 450

# The device that left: it answered, then its cable was pulled (should the
# answer come too late, the entry is planted as the others are).
ping -c 1 -W 2 "$REAL_NETWORK.51" >/dev/null || true
ip -n real link del "p-d0-real51"

# real_keep_ghosts: plants each ghost's entry again once it lost its MAC.
real_keep_ghosts() {
    local ghost address mac state
    while true; do
        for ghost in "${REAL_GHOSTS[@]}"; do
            IFS== read -r address mac state <<<"$ghost"
            ip neigh show "$address" dev r0 | grep -q lladdr ||
                ip neigh replace "$address" lladdr "$mac" dev r0 nud "$state"
        done
        sleep 0.2
    done
}
sandbox_background real_keep_ghosts

# Until each device answers (nmbd takes about 3 s; avahi and resolved make
# sure first that their names are their own; the late one answers late).
"$SANDBOX_RIG/ask-name" 20 "$REAL_NETWORK.10=mdns" "$REAL_NETWORK.11=nbstat" "$REAL_NETWORK.12=llmnr" \
    "$REAL_NETWORK.13=mdns" "$REAL_NETWORK.14=mdns" "$REAL_NETWORK.15=mdns"
