#!/usr/bin/env bash
# Installs, on Debian or Ubuntu, whatever the build and the tests need and is
# not there yet. Does nothing when everything is present.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

want() { # want PACKAGE [COMMAND-OR-PATH]
    local pkg=$1 probe=${2:-}
    if [ -n "$probe" ]; then
        case "$probe" in
            /*) [ -e "$probe" ] && return 0 ;;
            *) have_cmd "$probe" && return 0 ;;
        esac
    fi
    have_pkg "$pkg" || need+=("$pkg")
}

want g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix
want mingw-w64-tools
want wine wine
want wine64 wine64
want xvfb Xvfb
want xauth xauth
want cmake cmake
want ninja-build ninja
want g++ g++
want clang-14 clang++-14
want libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
want googletest /usr/src/googletest/CMakeLists.txt
want nlohmann-json3-dev /usr/include/nlohmann/json.hpp
want iproute2 ip
want util-linux unshare
want netbase /etc/services
want imagemagick import
want fonts-wine /usr/share/wine/fonts/marlett.ttf
want xdotool xdotool
want iputils-ping ping
want procps pgrep
# The live screens are tested in a terminal as a person sees them.
want tmux tmux
# The test LAN: a real DNS server, real firewall rules, and the rig's small
# helpers (a late DNS forwarder, listeners).
want dnsmasq-base /usr/sbin/dnsmasq
want iptables /usr/sbin/iptables-legacy
want python3 python3
# Real name responders on the test LANs: multicast DNS (avahi), NetBIOS
# (samba's nmbd), and nbtscan beside discover in its benchmark. LLMNR's
# (systemd-resolved) is unpacked, not installed: tests/rig/unpack-resolved.
want avahi-daemon /usr/sbin/avahi-daemon
want samba /usr/sbin/nmbd
want nbtscan nbtscan
# The vendors of MAC addresses (discover), from the IEEE registry.
want ieee-data /usr/share/ieee-data/oui.csv
# The Debian package of lanwick-cli: its manual page, and the checks of it.
want scdoc scdoc
want dpkg-dev dpkg-shlibdeps
want file file
want lintian lintian
want man-db man
want groff-base groff

if [ ${#need[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
echo "setup: installing ${need[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
