# Network sandbox for tests and benchmarks, sourced by bash scripts that run
# inside a private network and mount namespace (see wine-run and enter).
#
# Everything here acts only inside namespaces the run made itself: the
# process's own namespace, whose loopback is brought up, and named namespaces
# added with sandbox_host, which live under a private /run/netns.

SANDBOX_RIG=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# sandbox_init [HOSTS]: brings up loopback and gives the namespace a private
# hosts file and a resolver that answers at once (nothing listens on
# 127.0.0.1:53), so that no lookup ever leaves the machine.
sandbox_init() {
    local hosts_file=${1:-}
    ip link set lo up
    local dir
    dir=$(mktemp -d /tmp/lanwick-sandbox.XXXXXX)
    if [ -n "$hosts_file" ]; then
        cp "$hosts_file" "$dir/hosts"
    else
        printf '127.0.0.1\tlocalhost\n' >"$dir/hosts"
    fi
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$dir/resolv.conf"
    printf 'hosts: files dns\nservices: files\n' >"$dir/nsswitch.conf"
    mount --bind "$dir/hosts" /etc/hosts
    mount --bind "$dir/resolv.conf" /etc/resolv.conf
    mount --bind "$dir/nsswitch.conf" /etc/nsswitch.conf
    mkdir -p /run/netns
    mount -t tmpfs lanwick-netns /run/netns
    SANDBOX_DIR=$dir
}

# sandbox_host NAME: a further network namespace with loopback up and ICMP
# errors not rate-limited.
sandbox_host() {
    ip netns add "$1"
    ip -n "$1" link set lo up
    ip netns exec "$1" sysctl -qw net.ipv4.icmp_ratelimit=0
}

# sandbox_router NAME: a host that forwards.
sandbox_router() {
    sandbox_host "$1"
    ip netns exec "$1" sysctl -qw net.ipv4.ip_forward=1
}

# sandbox_link A IF_A ADDR_A/LEN B IF_B ADDR_B/LEN: a veth pair between two
# namespaces; "-" as a name means the sandbox's own namespace.
sandbox_link() {
    local a=$1 if_a=$2 addr_a=$3 b=$4 if_b=$5 addr_b=$6
    local ns_a=() ns_b=() at_a=() at_b=()
    [ "$a" != - ] && ns_a=(-n "$a") && at_a=(netns "$a")
    [ "$b" != - ] && ns_b=(-n "$b") && at_b=(netns "$b")
    ip link add "$if_a" "${at_a[@]}" type veth peer name "$if_b" "${at_b[@]}"
    ip "${ns_a[@]}" addr add "$addr_a" dev "$if_a"
    ip "${ns_b[@]}" addr add "$addr_b" dev "$if_b"
    ip "${ns_a[@]}" link set "$if_a" up
    ip "${ns_b[@]}" link set "$if_b" up
}

# sandbox_route HOST PREFIX VIA: a route inside a namespace ("-" for ours).
sandbox_route() {
    local ns=()
    [ "$1" != - ] && ns=(-n "$1")
    ip "${ns[@]}" route add "$2" via "$3"
}

# sandbox_chain PREFIX NET COUNT IF: this sandbox (interface IF), COUNT
# routers PREFIX1 to PREFIXCOUNT in a row, and a host PREFIXt past them.
# Link k (k = 0 to COUNT - 1) is NET.1k.0/24, its near end .1 and its far end
# .2, so router k answers from NET.1(k-1).2; the host is NET.5.2, behind the
# last router's NET.5.1. Only NET.0.0/16 is routed.
sandbox_chain() {
    local prefix=$1 net=$2 count=$3 own=$4 k
    for k in $(seq "$count"); do
        sandbox_router "$prefix$k"
    done
    sandbox_host "${prefix}t"
    sandbox_link - "$own" "$net.10.1/24" "${prefix}1" "${prefix}1a" "$net.10.2/24"
    for k in $(seq $((count - 1))); do
        sandbox_link "$prefix$k" "$prefix${k}b" "$net.1$k.1/24" "$prefix$((k + 1))" "$prefix$((k + 1))a" "$net.1$k.2/24"
        sandbox_route "$prefix$k" "$net.0.0/16" "$net.1$k.2"
        sandbox_route "$prefix$((k + 1))" "$net.10.0/24" "$net.1$k.1"
    done
    sandbox_link "$prefix$count" "$prefix${count}b" "$net.5.1/24" "${prefix}t" t0 "$net.5.2/24"
    sandbox_route - "$net.0.0/16" "$net.10.2"
    sandbox_route "${prefix}t" "$net.0.0/16" "$net.5.1"
}

# sandbox_switch NAME: a switch (a bridge br0 in namespace NAME).
sandbox_switch() {
    sandbox_host "$1"
    ip -n "$1" link add br0 type bridge
    ip -n "$1" link set br0 up
}

# sandbox_port SWITCH NAMESPACE IF ADDRESS/LEN [MAC]: a namespace ("-" for
# ours) plugged into the switch.
sandbox_port() {
    local switch=$1 ns=$2 if=$3 address=$4 mac=${5:-} at=() in=()
    local port="p-$if-${ns//-/self}"
    [ "$ns" != - ] && at=(netns "$ns") && in=(-n "$ns")
    ip link add "$if" "${at[@]}" type veth peer name "$port" netns "$switch"
    ip -n "$switch" link set "$port" master br0 up
    [ -n "$mac" ] && ip "${in[@]}" link set "$if" address "$mac"
    ip "${in[@]}" addr add "$address" dev "$if"
    ip "${in[@]}" link set "$if" up
}

# sandbox_xvfb: a virtual X display for this sandbox, 1024 x 768 or the size
# LANWICK_SCREEN gives (2560x1600); sets DISPLAY. Its socket and its
# compiled keymap live in private folders, so parallel sandboxes never meet.
sandbox_xvfb() {
    mkdir -p /tmp/.X11-unix
    mount -t tmpfs lanwick-x11 /tmp/.X11-unix
    # Every sandbox's display is :0, and Xvfb writes its compiled keymap to
    # /var/lib/xkb/server-0.xkm: two starting at once would write the same
    # file, and one fails ("XKB: Failed to compile keymap").
    mkdir -p /var/lib/xkb
    mount -t tmpfs lanwick-xkb /var/lib/xkb
    Xvfb -displayfd 1 -screen 0 "${LANWICK_SCREEN:-1024x768}x24" -nolisten tcp \
        >"$SANDBOX_DIR/display" 2>"$SANDBOX_DIR/xvfb.log" &
    SANDBOX_XVFB=$!
    local _
    for _ in $(seq 200); do
        [ -s "$SANDBOX_DIR/display" ] && break
        if ! kill -0 "$SANDBOX_XVFB" 2>/dev/null; then
            echo "sandbox: Xvfb did not start: $(cat "$SANDBOX_DIR/xvfb.log")" >&2
            return 1
        fi
        sleep 0.05
    done
    [ -s "$SANDBOX_DIR/display" ] || { echo "sandbox: Xvfb gave no display" >&2; return 1; }
    DISPLAY=:$(head -n1 "$SANDBOX_DIR/display")
    export DISPLAY
}

sandbox_xvfb_stop() {
    [ -n "${SANDBOX_XVFB:-}" ] || return 0
    kill "$SANDBOX_XVFB" 2>/dev/null || true
    wait "$SANDBOX_XVFB" 2>/dev/null || true
}

# sandbox_wine_prefix TEMPLATE: a throw-away Wine prefix laid over a template
# prefix; sets WINEPREFIX.
sandbox_wine_prefix() {
    local layer=$SANDBOX_DIR/prefix
    mkdir -p "$layer/upper" "$layer/work" "$layer/merged"
    mount -t overlay lanwick-prefix \
        -o "lowerdir=$1,upperdir=$layer/upper,workdir=$layer/work" "$layer/merged"
    export WINEPREFIX=$layer/merged WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# sandbox_wine_services FILE: the services database that Windows programs
# in this sandbox's prefix read (getservbyport).
sandbox_wine_services() {
    cp "$1" "$WINEPREFIX/drive_c/windows/system32/drivers/etc/services"
}

# sandbox_background COMMAND...: a helper process (traffic, a listener) that
# the sandbox stops when it ends.
SANDBOX_JOBS=()
sandbox_background() {
    "$@" >/dev/null 2>&1 &
    SANDBOX_JOBS+=($!)
}

# sandbox_await_listening HOST PORT...: returns once HOST listens on each TCP
# port, or fails after about 10 s. A listener started in the background is a
# Python start away from listening, and a test that begins at once (on an
# idle machine) would find its ports closed.
sandbox_await_listening() {
    local host=$1 port tries
    shift
    for port in "$@"; do
        for tries in $(seq 100); do
            ip netns exec "$host" ss -Hltn "sport = :$port" | grep -q . && continue 2
            sleep 0.1
        done
        echo "sandbox: nothing listens on $host's port $port" >&2
        return 1
    done
}

# sandbox_dns HOST ADDRESS DELAY_MS NAME=ADDR...: a real DNS server
# (dnsmasq) in namespace HOST, reached at ADDRESS:53 and answering each query
# DELAY_MS late: A and PTR records for each NAME=ADDR, "no such name" for
# every other private address.
sandbox_dns() {
    local host=$1 address=$2 delay=$3 record
    shift 3
    local records=()
    for record in "$@"; do
        records+=("--host-record=${record%%=*},${record#*=}")
    done
    sandbox_background ip netns exec "$host" dnsmasq --keep-in-foreground --no-resolv --no-hosts --bogus-priv \
        --port=5300 --listen-address=127.0.0.1 --bind-interfaces --user=root --pid-file= "${records[@]}"
    sandbox_background ip netns exec "$host" "$SANDBOX_RIG/dns-delay" "$address" 5300 "$delay"
}

# sandbox_drop HOST IPTABLES-MATCH...: HOST's firewall drops what comes in
# and matches (real iptables rules, in the host's namespace only).
sandbox_drop() {
    local host=$1
    shift
    ip netns exec "$host" iptables-legacy -A INPUT "$@" -j DROP
}

# sandbox_resolver ADDRESS: the sandbox's resolver asks the DNS server at
# ADDRESS and waits 2 s for an answer. The file is rewritten in place, so
# programs already running ask the new server from their next lookup on.
sandbox_resolver() {
    printf 'nameserver %s\noptions timeout:2 attempts:1\n' "$1" >"$SANDBOX_DIR/resolv.conf"
}

# sandbox_await_name NAME: waits (up to 5 s) until the resolver knows NAME.
sandbox_await_name() {
    local _
    for _ in $(seq 100); do
        getent hosts "$1" >/dev/null && return 0
        sleep 0.05
    done
    echo "sandbox: the resolver does not know $1" >&2
    return 1
}

# sandbox_end: stops Wine, the display and the helpers, and removes the
# sandbox's files.
sandbox_end() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    sandbox_xvfb_stop
    local job
    for job in "${SANDBOX_JOBS[@]}"; do
        kill "$job" 2>/dev/null || true
    done
    [ -n "${SANDBOX_DIR:-}" ] || return 0
    if mountpoint -q "$SANDBOX_DIR/prefix/merged"; then
        umount "$SANDBOX_DIR/prefix/merged"
    fi
    rm -rf "$SANDBOX_DIR"
}
