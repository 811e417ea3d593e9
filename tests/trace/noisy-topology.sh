# The trace network with unrelated echo traffic crossing the sandbox while
# the tests run: this namespace pings the target, and the target pings us,
# with small requests and with requests larger than any 1024-byte buffer.
. "$(dirname "${BASH_SOURCE[0]}")/topology.sh"
sandbox_background ping -q -i 0.002 -c 10000 10.78.3.2
sandbox_background ip netns exec target ping -q -i 0.002 -c 10000 10.78.1.1
sandbox_background ping -q -s 2000 -i 0.005 -c 4000 10.78.3.2
sandbox_background ip netns exec target ping -q -s 2000 -i 0.005 -c 4000 10.78.1.1
