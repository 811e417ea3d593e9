// The platform calls whose results the probes must check, through one table
// that a test fills with a stand-in that fails (Wine never fails them) or
// that never completes: each probe refers to one, the system's unless it
// was given another that outlives it.
#pragma once

#include <winsock2.h>
// Before iphlpapi.h: the neighbour table's types come with the IPv6
// definitions.
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

// The members' names are none of the headers' macros (CreateEvent is one).
struct TWin32Calls {
    decltype(&::CreateEventA) NewEvent;
    decltype(&::WSACreateEvent) CreateSocketEvent;
    decltype(&::WSAEventSelect) EventSelect;
    decltype(&::ioctlsocket) IoctlSocket;
    decltype(&::getsockopt) GetSocketOption;
    decltype(&::WaitForMultipleObjects) WaitForMultiple;
    decltype(&::IcmpSendEcho2) SendEcho;
    decltype(&::IcmpCloseHandle) CloseService;
};

// The system's own calls.
const TWin32Calls& SystemCalls();
