// What Microsoft's ws2ipdef.h gives from Windows 10 version 2004 and
// mingw-w64's headers lack: a TCP connect that fails on an ICMP error and
// the error's sender, type and code ("IPPROTO_TCP socket options",
// "ICMP_ERROR_INFO structure"). The SDK's WSASetFailConnectOnIcmpError and
// WSAGetIcmpErrorInfo are inline wrappers over setsockopt and getsockopt,
// not exports of ws2_32.dll: the options are set and read directly.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

// ws2ipdef.h gives the options and the structure together: a header that
// names the one has the other, which must not be defined twice.
#ifndef TCP_ICMP_ERROR_INFO
#define TCP_ICMP_ERROR_INFO 19
#ifndef TCP_FAIL_CONNECT_ON_ICMP_ERROR
#define TCP_FAIL_CONNECT_ON_ICMP_ERROR 18
#endif

typedef struct icmp_error_info {
    SOCKADDR_INET srcaddress;
    int protocol;  // an IPPROTO, an enumeration: IPPROTO_ICMP or IPPROTO_ICMPV6
    UINT8 type;
    UINT8 code;
} ICMP_ERROR_INFO, *PICMP_ERROR_INFO;
#endif

static_assert(sizeof(ICMP_ERROR_INFO) == 36, "the layout of ws2ipdef.h");
