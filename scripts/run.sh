#!/usr/bin/env bash
# Installs what is missing, builds lanwick.exe, and starts it under Wine.
#
# With a display (DISPLAY set) the window opens there. Without one, Lanwick
# runs on a virtual display, pings LocalHost (Enter in its host field), and a
# picture of its window is saved to build/lanwick.png.
#
# Lanwick runs inside a network sandbox of its own (only loopback, a hosts
# file that knows localhost, no resolver), so that trying it sends nothing
# off this machine. Extra arguments go to lanwick.exe (for example: mini).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}

if [ "${LANWICK_IN_SANDBOX:-}" != 1 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "run.sh: the network sandbox needs root (sudo scripts/run.sh)" >&2; exit 2; }
    "$top/scripts/setup.sh"
    [ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    log=$(mktemp)
    echo "run.sh: building lanwick.exe" >&2
    cmake --build "$build" --target lanwick >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 1; }
    rm -f "$log"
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
if [ $# -gt 0 ]; then
    # Started with arguments (mini: in the tray), the whole display.
    sleep "${LANWICK_SHOW_SECONDS:-6}"
    import -window root "$build/lanwick.png"
else
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lanwick$' | head -n1)
    # The focus starts in the Ping host field: Enter pings LocalHost.
    xdotool windowfocus --sync "$window" key Return
    sleep "${LANWICK_SHOW_SECONDS:-2}"
    import -window "$window" "$build/lanwick.png"
fi
echo "Lanwick ran on a virtual display; a picture of it: $build/lanwick.png"
