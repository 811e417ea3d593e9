# Sourced by the benchmarks (with $top set): the peers they compare with,
# and the release lanwick-cli they time.

# install_missing COMMAND=PACKAGE...: installs the package of each command
# that is not on the PATH.
install_missing() {
    local missing=() pair
    for pair in "$@"; do
        command -v "${pair%%=*}" >/dev/null || missing+=("${pair#*=}")
    done
    [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq "${missing[@]}" >/dev/null
}

# build_native_cli DIR: a release lanwick-cli in DIR, without the tests.
build_native_cli() {
    [ -f "$1/build.ninja" ] || cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANWICK_TESTS=OFF >/dev/null
    cmake --build "$1" --target lanwick-cli >/dev/null
}
