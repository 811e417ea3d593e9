# A LAN as wide as discover goes: a /16 switch (a bridge in namespace
# "wide") with this sandbox and six devices spread over the range, at both
# ends and in the middle, for the tests and the benchmark that source it
# inside their sandbox.
#
#   10.100.0.2     this sandbox
#   10.100.0.10    answers echo          10.100.9.200   answers echo
#   10.100.3.77    answers echo          10.100.15.250  answers echo
#   10.100.128.5   answers echo          10.100.255.1   drops every IP packet
#
# The first four lie in 10.100.0.0/20. The kernel keeps this sandbox's
# neighbour table at its defaults (1 024 entries at most, shared by every
# namespace, each unresolved entry asked three times a second apart).
WIDE_DEVICES=(10.100.0.10=b8:27:eb:64:00:0a 10.100.3.77=b8:27:eb:64:03:4d 10.100.9.200=00:1a:11:64:09:c8
              10.100.15.250=dc:a6:32:64:0f:fa 10.100.128.5=00:1a:11:64:80:05 10.100.255.1=dc:a6:32:64:ff:01)

sandbox_switch wide
sandbox_port wide - w0 10.100.0.2/16
index=0
for device in "${WIDE_DEVICES[@]}"; do
    sandbox_host "wide$index"
    sandbox_port wide "wide$index" d0 "${device%%=*}/16" "${device#*=}"
    index=$((index + 1))
done
sandbox_drop wide5 -p all
