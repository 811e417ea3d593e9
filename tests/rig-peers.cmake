# Debian's systemd-resolved, unpacked once into the build tree (installing it
# would take over this machine's resolver): its LLMNR responder is a device
# of rig/real-names.sh. Tests that need it depend on unpacked_resolved and
# find it through LANWICK_RESOLVED.
set(LANWICK_RESOLVED ${CMAKE_BINARY_DIR}/systemd-resolved)
add_custom_target(unpacked_resolved
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/rig/unpack-resolved ${LANWICK_RESOLVED} VERBATIM)
