# Sourced inside the window benchmark's sandbox: the trace tests' three-hop
# network.
. "$LANWICK_TOP/tests/trace/topology.sh"
