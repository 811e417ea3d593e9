# The portable core's tests, built natively (with the sanitizers when asked)
# and run as they are: fake probes and fake controls, no window, no network.
add_library(lanwick_fakes STATIC support/fakes.cpp)
target_include_directories(lanwick_fakes PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lanwick_fakes PUBLIC lanwick_console gtest)

add_executable(core_test
    cli/cli_test.cpp
    core/menutemplate_test.cpp
    core/shellrules_test.cpp
    core/tabs_test.cpp
    core/textrules_test.cpp
    core/waits_test.cpp
    HostIP/hostip_run_test.cpp
    IdIcmpClient/echoclient_test.cpp
    IdIcmpClient/packets_test.cpp
    IdStack/addresses_test.cpp
    ping/ping_run_test.cpp
    ScanIP/scanip_run_test.cpp
    scanport/scanport_run_test.cpp
    trace/trace_run_test.cpp
)
target_link_libraries(core_test PRIVATE lanwick_fakes gtest_main)
target_include_directories(core_test PRIVATE ${CMAKE_BINARY_DIR}/json-headers)
add_test(NAME core_test COMMAND core_test)
