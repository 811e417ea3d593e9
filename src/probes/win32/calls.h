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

#include <cstdint>
#include <vector>

// The ICMPv6 service's calls, which iphlpapi.dll may lack (Wine's are
// stubs, and Icmp6ParseReplies is not exported): found at run time.
using TIcmp6Create = HANDLE(WINAPI*)();
using TIcmp6SendEcho2 = DWORD(WINAPI*)(HANDLE, HANDLE, FARPROC, PVOID, sockaddr_in6*, sockaddr_in6*, LPVOID, WORD,
                                       PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);
using TIcmp6ParseReplies = DWORD(WINAPI*)(LPVOID, DWORD);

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
    decltype(&::socket) OpenSocket;
    decltype(&::setsockopt) SetSocketOption;
    decltype(&::WSAIoctl) SocketIoctl;
    decltype(&::select) SelectSockets;
    decltype(&::recvfrom) ReceiveFrom;
    TIcmp6Create Icmp6Create;  // null where the system has none
    TIcmp6SendEcho2 Icmp6Send;
    TIcmp6ParseReplies Icmp6Parse;
};

// The system's own calls.
const TWin32Calls& SystemCalls();

// Waits up to waitMs for the event of any of the newest requests (at most
// MAXIMUM_WAIT_OBJECTS, "WaitForMultipleObjects function"). With none, or
// when the wait fails (WAIT_FAILED), the time is slept out instead: the
// caller's loop must not spin.
template <typename TRequests>
void WaitForNewest(const TWin32Calls& calls, const TRequests& requests, int32_t waitMs)
{
    std::vector<HANDLE> events;
    for (size_t i = requests.size() > MAXIMUM_WAIT_OBJECTS ? requests.size() - MAXIMUM_WAIT_OBJECTS : 0;
         i < requests.size(); ++i)
        events.push_back(requests[i]->Event);
    if (events.empty() || calls.WaitForMultiple(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                                static_cast<DWORD>(waitMs)) == WAIT_FAILED)
        Sleep(static_cast<DWORD>(waitMs));
}
