// The platform calls whose results the probes must check, through one table
// that a test fills with a stand-in that fails (Wine never fails them) or
// that never completes: each probe holds a copy, the real calls unless it
// was given another.
#pragma once

#include <winsock2.h>
// Before iphlpapi.h: the neighbour table's types come with the IPv6
// definitions.
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

// The members' names are none of the headers' macros (CreateEvent is one),
// and each starts from the call of global scope.
struct TWin32Calls {
    decltype(&::CreateEventA) NewEvent = ::CreateEventA;
    decltype(&::WSACreateEvent) CreateSocketEvent = ::WSACreateEvent;
    decltype(&::WSAEventSelect) EventSelect = ::WSAEventSelect;
    decltype(&::ioctlsocket) IoctlSocket = ::ioctlsocket;
    decltype(&::getsockopt) GetSocketOption = ::getsockopt;
    decltype(&::WaitForMultipleObjects) WaitForMultiple = ::WaitForMultipleObjects;
    decltype(&::IcmpSendEcho2) SendEcho = ::IcmpSendEcho2;
    decltype(&::IcmpCloseHandle) CloseService = ::IcmpCloseHandle;
};
