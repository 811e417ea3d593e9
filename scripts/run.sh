#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lanwick under Wine.
#
# With a display (DISPLAY set) the window opens there. Without one, Lanwick
# runs on a virtual display for a few seconds and a screenshot is saved to
# build/lanwick.png.
#
# Lanwick runs inside a network sandbox of its own (only loopback, a hosts
# file that knows localhost, no resolver), so that trying it sends nothing
# off this machine. Extra arguments go to lanwick.exe (for example: mini).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}

if [ "${LANWICK_IN_SANDBOX:-}" != 1 ]; then
    "$top/scripts/setup.sh"
    "$top/scripts/build.sh"
    [ "$(id -u)" -eq 0 ] || { echo "run.sh: the network sandbox needs root" >&2; exit 2; }
    if [ -n "${DISPLAY:-}" ]; then
        prefix=$build/wine-desktop
        "$top/tests/rig/make-prefix" "$prefix"
    else
        prefix=$build/wine-template
        "$top/tests/rig/make-prefix" --unmanaged "$prefix"
    fi
    export LANWICK_IN_SANDBOX=1 LANWICK_PREFIX=$prefix
    # The X server of a real display is reached through its socket file.
    exec unshare --net --mount --propagation private -- "$0" "$@"
fi

# shellcheck source=../tests/rig/sandbox.sh
. "$top/tests/rig/sandbox.sh"
sandbox_init
exe=$build/lanwick.exe

if [ -n "${DISPLAY:-}" ]; then
    export WINEPREFIX=$LANWICK_PREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    exec wine "$exe" "$@"
fi

sandbox_wine_prefix "$LANWICK_PREFIX"
sandbox_xvfb
trap sandbox_end EXIT
wine "$exe" "$@" &
sleep "${LANWICK_SHOW_SECONDS:-6}"
import -window root "$build/lanwick.png"
echo "Lanwick ran on a virtual display; screenshot: $build/lanwick.png"
