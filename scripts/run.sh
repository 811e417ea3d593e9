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
#
# LANWICK_SCALE sets the display scale in percent (100, 125, 150 or 200;
# default 100): the picture of a scaled run is build/lanwick-SCALE.png.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}
scale=${LANWICK_SCALE:-100}
case $scale in
    100 | 125 | 150 | 200) ;;
    *) echo "run.sh: LANWICK_SCALE is 100, 125, 150 or 200, not $scale" >&2; exit 2 ;;
esac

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
picture=$build/lanwick.png
[ "$scale" = 100 ] || picture=$build/lanwick-$scale.png

# Wine takes the display's DPI from the prefix, once per process.
set_scale() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null 2>&1
}

if [ -n "${DISPLAY:-}" ]; then
    export WINEPREFIX=$LANWICK_PREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    set_scale
    exec wine "$exe" "$@"
fi

sandbox_wine_prefix "$LANWICK_PREFIX"
# A window at 200 % needs a large display.
[ "$scale" -le 150 ] || export LANWICK_SCREEN=${LANWICK_SCREEN:-2560x1600}
sandbox_xvfb
set_scale
trap sandbox_end EXIT
wine "$exe" "$@" &
if [ $# -gt 0 ]; then
    # Started with arguments (mini: in the tray), the whole display.
    sleep "${LANWICK_SHOW_SECONDS:-6}"
    import -window root "$picture"
else
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lanwick$' | head -n1)
    # The focus starts in the Ping host field: Enter pings LocalHost.
    xdotool windowfocus --sync "$window" key Return
    sleep "${LANWICK_SHOW_SECONDS:-2}"
    import -window "$window" "$picture"
fi
echo "Lanwick ran on a virtual display; a picture of it: $picture"
