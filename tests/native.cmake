# The portable core's tests, built natively (with the sanitizers when asked)
# and run as they are: fake probes and fake controls, no window, no network.
add_library(lanwick_fakes STATIC support/fakes.cpp support/watchdog.cpp)
target_include_directories(lanwick_fakes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lanwick_fakes PUBLIC lanwick_console gtest)

add_executable(core_test
    cli/cli_live_test.cpp
    cli/cli_test.cpp
    core/address_test.cpp
    core/echoreply_test.cpp
    core/icmp_test.cpp
    core/linklayer_test.cpp
    core/liveframe_test.cpp
    core/menutemplate_test.cpp
    core/ownnames_test.cpp
    core/shellrules_test.cpp
    core/tabs_test.cpp
    core/textrules_test.cpp
    core/vendors_test.cpp
    core/waits_test.cpp
    core/workers_test.cpp
    discover/discover_run_test.cpp
    HostIP/hostip_run_test.cpp
    IdIcmpClient/echoclient_test.cpp
    IdIcmpClient/packets_test.cpp
    IdStack/addresses_test.cpp
    ping/ping_run_test.cpp
    ScanIP/scanip_run_test.cpp
    scanport/portsweep_test.cpp
    scanport/scanport_run_test.cpp
    trace/pathtrace_run_test.cpp
    trace/trace_run_test.cpp
)
target_link_libraries(core_test PRIVATE lanwick_fakes gtest_main)
target_include_directories(core_test PRIVATE ${CMAKE_BINARY_DIR}/json-headers)
add_test(NAME core_test COMMAND core_test)

# The manual page and the completion beside each command's --help.
add_executable(manpage_test cli/manpage_test.cpp)
target_link_libraries(manpage_test PRIVATE lanwick_console gtest_main)
target_compile_definitions(manpage_test PRIVATE
    LANWICK_MANUAL_PAGE="${CMAKE_SOURCE_DIR}/src/cli/lanwick-cli.1.scd.in"
    LANWICK_COMPLETION="${CMAKE_SOURCE_DIR}/src/cli/lanwick-cli.bash")
add_test(NAME manpage_test COMMAND manpage_test)

# The Debian package that scripts/package.sh writes, unpacked and tried.
set(LANWICK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/../package CACHE PATH "Where scripts/package.sh writes the packages")
add_test(NAME deb_test COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/deb_test.sh
    ${LANWICK_PACKAGE_DIR}/lanwick-cli_${PROJECT_VERSION}_amd64.deb ${PROJECT_VERSION})

# lanwick-cli started as a real process inside network namespaces of the
# test's own (rig/netns-run), as root and as an unprivileged user.
add_library(lanwick_process STATIC support/process.cpp)
target_include_directories(lanwick_process PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/json-headers)
target_link_libraries(lanwick_process PUBLIC lanwick_fakes gtest util)

# lanwick_network_test(NAME SOURCES ... [HOSTS file] [SERVICES file] [TOPOLOGY script])
function(lanwick_network_test name)
    cmake_parse_arguments(T "" "HOSTS;SERVICES;TOPOLOGY" "SOURCES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE lanwick_process gtest_main)
    add_dependencies(${name} lanwick-cli)
    add_test(NAME ${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/rig/netns-run $<TARGET_FILE:${name}>)
    set(env "LANWICK_CLI=$<TARGET_FILE:lanwick-cli>")
    foreach(setting HOSTS SERVICES TOPOLOGY)
        if(T_${setting})
            list(APPEND env "LANWICK_${setting}=${CMAKE_CURRENT_SOURCE_DIR}/${T_${setting}}")
        endif()
    endforeach()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 180)
endfunction()

lanwick_network_test(cli_network_test SOURCES cli/cli_network_test.cpp
    HOSTS ScanIP/hosts SERVICES scanport/services TOPOLOGY cli/topology.sh)
lanwick_network_test(cli_noise_test SOURCES cli/cli_noise_test.cpp TOPOLOGY trace/noisy-topology.sh)
lanwick_network_test(cli_lan_test SOURCES cli/cli_lan_test.cpp SERVICES scanport/services TOPOLOGY rig/lan.sh)
lanwick_network_test(cli_path_test SOURCES cli/cli_path_test.cpp TOPOLOGY cli/chain.sh)
lanwick_network_test(cli_report_test SOURCES cli/cli_report_test.cpp TOPOLOGY rig/chain.sh)
lanwick_network_test(cli_messy_test SOURCES cli/cli_messy_test.cpp TOPOLOGY cli/messy.sh)
lanwick_network_test(cli_tcp_test SOURCES cli/cli_tcp_test.cpp TOPOLOGY rig/lossy.sh)
# Each of its four runs waits out a lossy router's lost answers and a report's rounds.
set_tests_properties(cli_tcp_test PROPERTIES TIMEOUT 300)
lanwick_network_test(cli_ports_test SOURCES cli/cli_ports_test.cpp SERVICES scanport/services TOPOLOGY cli/ports.sh)
lanwick_network_test(cli_discover_test SOURCES cli/cli_discover_test.cpp TOPOLOGY cli/lans.sh)
lanwick_network_test(cli_real_names_test SOURCES cli/cli_real_names_test.cpp TOPOLOGY cli/real-lans.sh)
add_dependencies(cli_real_names_test unpacked_resolved)
set_property(TEST cli_real_names_test APPEND PROPERTY ENVIRONMENT "LANWICK_RESOLVED=${LANWICK_RESOLVED}")
# The neighbour table is one for every namespace: sweeps that fill it, or
# that count on its ghosts, run one at a time.
set_tests_properties(cli_real_names_test cli_discover_test PROPERTIES RESOURCE_LOCK neighbour_table)
set_tests_properties(cli_real_names_test PROPERTIES TIMEOUT 300)
# Its wide sweeps fill the kernel's neighbour table, which every network
# namespace shares: the traces and pings of a test beside it would starve.
set_tests_properties(cli_discover_test PROPERTIES RUN_SERIAL TRUE)
lanwick_network_test(cli_ipv6_test SOURCES cli/cli_ipv6_test.cpp HOSTS cli/hosts6 SERVICES scanport/services
    TOPOLOGY rig/ipv6.sh)
lanwick_network_test(cli_watch_test SOURCES cli/cli_watch_test.cpp TOPOLOGY rig/chain.sh)
