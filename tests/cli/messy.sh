# What a clean rig never sends, for the console program's tests: a gateway
# that redirects, a host that rejects echo requests with each unreachable
# code, four silent routers before a target, and a wire that can slow down.
RIG=$(dirname "${BASH_SOURCE[0]}")/../rig
. "$RIG/redirect.sh"
. "$RIG/reject.sh"
. "$RIG/quiet-chain.sh"
. "$RIG/slow-wire.sh"
