# lanwick-cli as a Debian package (CPack's DEB generator): the program in
# /usr/bin, its manual page (written in scdoc, turned into roff at build
# time), its bash completion, the copyright and the changelog. The
# dependencies are computed by dpkg-shlibdeps; there is no maintainer script.
find_program(LANWICK_SCDOC scdoc)
if(NOT LANWICK_SCDOC)
    message(STATUS "scdoc not found: no manual page and no package (run scripts/setup.sh)")
    return()
endif()

set(LANWICK_CONTACT "developers@lanwick.org")
set(doc ${CMAKE_BINARY_DIR}/package-doc)

# The manual page, gzipped as Debian wants it.
configure_file(${CMAKE_SOURCE_DIR}/src/cli/lanwick-cli.1.scd.in ${doc}/lanwick-cli.1.scd @ONLY)
add_custom_command(OUTPUT ${doc}/lanwick-cli.1.gz
    COMMAND sh -c "${LANWICK_SCDOC} < lanwick-cli.1.scd | gzip -9n > lanwick-cli.1.gz"
    DEPENDS ${doc}/lanwick-cli.1.scd
    WORKING_DIRECTORY ${doc}
    COMMENT "Writing the manual page lanwick-cli.1"
    VERBATIM)

# The copyright in Debian's machine-readable form: the licence's text, each
# line indented by a space and blank lines as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*(Permission is hereby)" "\\1" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " LANWICK_LICENSE_TEXT " ${licence}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${doc}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${doc}/changelog @ONLY)
add_custom_command(OUTPUT ${doc}/changelog.gz
    COMMAND sh -c "gzip -9n < changelog > changelog.gz"
    DEPENDS ${doc}/changelog
    WORKING_DIRECTORY ${doc}
    VERBATIM)
add_custom_target(package-doc ALL DEPENDS ${doc}/lanwick-cli.1.gz ${doc}/changelog.gz)

install(FILES ${doc}/lanwick-cli.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/src/cli/lanwick-cli.bash DESTINATION share/bash-completion/completions
        RENAME lanwick-cli)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION share/doc/lanwick-cli)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanwick-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Lanwick developers <${LANWICK_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ping, trace, port and address scans, device discovery from a terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "lanwick-cli runs the five tools of the Lanwick network toolbox from a
terminal: echo requests, the route to a host, the open TCP ports of a host,
the named addresses of a range, and a name's address or an address's name;
and it finds the devices of a network with their MACs and vendors.
Its output is text, CSV or JSON, with exit statuses that scripts can tell
apart.")
# The vendors of MAC addresses come from Debian's copy of the IEEE registry.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ieee-data)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
