# Test executables run under Wine through the rig's wine-run, each in its own
# network sandbox, X display and throw-away Wine prefix.
if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/rig/wine-run)
endif()
set(LANWICK_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template)

add_library(lanwick_testsupport STATIC support/support.cpp support/watchdog.cpp)
target_include_directories(lanwick_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lanwick_testsupport PUBLIC lanwick_window gtest gdi32 psapi version)

# lanwick_test(NAME SOURCES ... [HOSTS file] [SERVICES file] [TOPOLOGY script] [TIMEOUT seconds]
#              [SCREEN WIDTHxHEIGHT])
# Every test finds lanwick.exe in LANWICK_EXE and saves screenshots under
# LANWICK_SHOTS (both Linux paths).
function(lanwick_test name)
    cmake_parse_arguments(T "" "HOSTS;SERVICES;TOPOLOGY;TIMEOUT;SCREEN" "SOURCES" ${ARGN})
    # The program's resources, so that its icon loads as in lanwick.exe.
    add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/src/Unit1/lanwick.rc)
    target_link_libraries(${name} PRIVATE lanwick_testsupport gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    add_dependencies(${name} lanwick)
    add_dependencies(${name} lanwick-cli)
    target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/json-headers ${CMAKE_BINARY_DIR}/generated
                                               ${CMAKE_SOURCE_DIR}/src/resources)
    set(env "LANWICK_WINE_TEMPLATE=${LANWICK_WINE_TEMPLATE}" "LANWICK_EXE=$<TARGET_FILE:lanwick>"
            "LANWICK_CLI=$<TARGET_FILE:lanwick-cli>" "LANWICK_SHOTS=${CMAKE_BINARY_DIR}")
    if(T_HOSTS)
        list(APPEND env "LANWICK_HOSTS=${CMAKE_CURRENT_SOURCE_DIR}/${T_HOSTS}")
    endif()
    if(T_SERVICES)
        list(APPEND env "LANWICK_SERVICES=${CMAKE_CURRENT_SOURCE_DIR}/${T_SERVICES}")
    endif()
    if(T_TOPOLOGY)
        list(APPEND env "LANWICK_TOPOLOGY=${CMAKE_CURRENT_SOURCE_DIR}/${T_TOPOLOGY}")
    endif()
    if(T_SCREEN)
        list(APPEND env "LANWICK_SCREEN=${T_SCREEN}")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

lanwick_test(form1_test SOURCES Unit1/form1_test.cpp)
lanwick_test(hostip_test SOURCES HostIP/hostip_test.cpp HOSTS HostIP/hosts)
lanwick_test(smoke_test SOURCES Unit1/smoke_test.cpp)
# A window at 200 % is twice its size: a display of that scale is large.
lanwick_test(scale_test SOURCES Unit1/scale_test.cpp SCREEN 2560x1600)
lanwick_test(ping_test SOURCES ping/ping_test.cpp HOSTS HostIP/hosts TOPOLOGY ping/topology.sh)
lanwick_test(idstack_test SOURCES IdStack/idstack_test.cpp HOSTS IdStack/hosts)
lanwick_test(trace_test SOURCES trace/trace_test.cpp TOPOLOGY trace/topology.sh TIMEOUT 180)
lanwick_test(trace_noise_test SOURCES trace/trace_noise_test.cpp TOPOLOGY trace/noisy-topology.sh)
lanwick_test(scanport_test SOURCES scanport/scanport_test.cpp SERVICES scanport/services)
lanwick_test(calls_test SOURCES probes/calls_test.cpp TOPOLOGY probes/topology.sh)
lanwick_test(sparereset_test SOURCES probes/sparereset_test.cpp)
lanwick_test(scanip_test SOURCES ScanIP/scanip_test.cpp HOSTS ScanIP/hosts)
lanwick_test(shell_test SOURCES Unit1/shell_test.cpp)
lanwick_test(keyboard_test SOURCES Unit1/keyboard_test.cpp)
lanwick_test(tray_process_test SOURCES Unit1/tray_process_test.cpp)
lanwick_test(responsive_test SOURCES Unit1/responsive_test.cpp TOPOLOGY Unit1/topology.sh)
lanwick_test(lan_test SOURCES Unit1/lan_test.cpp SERVICES scanport/services TOPOLOGY rig/lan.sh)
# They bound how long the window takes to answer (100 ms): beside another
# Wine test on two cores the bound would measure the neighbour.
set_tests_properties(responsive_test lan_test PROPERTIES RUN_SERIAL TRUE)
lanwick_test(cli_wine_test SOURCES cli/cli_wine_test.cpp HOSTS ScanIP/hosts SERVICES scanport/services
    TOPOLOGY cli/topology.sh)
lanwick_test(cli_wine_ports_test SOURCES cli/cli_wine_ports_test.cpp SERVICES scanport/services
    TOPOLOGY cli/ports.sh TIMEOUT 240)
lanwick_test(cli_wine_path_test SOURCES cli/cli_wine_path_test.cpp TOPOLOGY cli/chain.sh)
lanwick_test(cli_wine_discover_test SOURCES cli/cli_wine_discover_test.cpp TOPOLOGY cli/lans.sh TIMEOUT 360)
lanwick_test(cli_wine_real_names_test SOURCES cli/cli_wine_real_names_test.cpp TOPOLOGY cli/real-lans.sh
    TIMEOUT 300)
add_dependencies(cli_wine_real_names_test unpacked_resolved)
set_property(TEST cli_wine_real_names_test APPEND PROPERTY ENVIRONMENT "LANWICK_RESOLVED=${LANWICK_RESOLVED}")
# The neighbour table is one for every namespace (see native.cmake).
set_tests_properties(cli_wine_real_names_test cli_wine_discover_test PROPERTIES RESOURCE_LOCK neighbour_table)
# Its wide sweep fills the kernel's neighbour table, which every network
# namespace shares: the traces and pings of a test beside it would starve.
set_tests_properties(cli_wine_discover_test PROPERTIES RUN_SERIAL TRUE)
lanwick_test(cli_wine_ipv6_test SOURCES cli/cli_wine_ipv6_test.cpp HOSTS cli/hosts6 SERVICES scanport/services
    TOPOLOGY rig/ipv6.sh)

# The release zip that scripts/package.sh writes, unpacked and started.
add_test(NAME package_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh
            ${CMAKE_BINARY_DIR}/package/lanwick-${PROJECT_VERSION}-win64.zip $<TARGET_FILE:smoke_test>)
set_tests_properties(package_test PROPERTIES TIMEOUT 120
    ENVIRONMENT "LANWICK_WINE_TEMPLATE=${LANWICK_WINE_TEMPLATE};LANWICK_SHOTS=${CMAKE_BINARY_DIR}")
# The live screens in Wine's console, read back from a tmux pane.
add_test(NAME cli_wine_watch_test COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/rig/wine-run $<TARGET_FILE:lanwick-cli> --version)
set_tests_properties(cli_wine_watch_test PROPERTIES TIMEOUT 240 ENVIRONMENT
    "LANWICK_WINE_TEMPLATE=${LANWICK_WINE_TEMPLATE};LANWICK_CLI=$<TARGET_FILE:lanwick-cli>;LANWICK_TOPOLOGY=${CMAKE_CURRENT_SOURCE_DIR}/cli/wine-watch.sh")
