#!/usr/bin/env bash
# Builds Lanwick and its tests into build/: the Windows program and its Wine
# tests (cross build with mingw-w64), the portable core natively with the
# address and undefined-behaviour sanitizers (build/native), and the fuzz
# targets with clang's libFuzzer (build/fuzz).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LANWICK_BUILD_DIR:-$top/build}

configure() { # configure DIR [CMAKE ARGS...]
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
}

configure "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
configure "$build/native" -DCMAKE_BUILD_TYPE=Debug -DLANWICK_SANITIZE=ON
CC=clang-14 CXX=clang++-14 configure "$build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANWICK_FUZZ=ON

cmake --build "$build/native"
cmake --build "$build/fuzz"
cmake --build "$build"
