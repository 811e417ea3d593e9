// The Winsock 1.1 library, bound by name at run time.
#pragma once

#include <winsock2.h>

using TWsaStartup = int(WINAPI*)(WORD, WSADATA*);
using TSocketEntry = SOCKET(WINAPI*)(int, int, int);
using TSetSockOpt = int(WINAPI*)(SOCKET, int, int, const char*, int);
using THtons = u_short(WINAPI*)(u_short);
using TSendTo = int(WINAPI*)(SOCKET, const char*, int, int, const sockaddr*, int);
using TSelect = int(WINAPI*)(int, fd_set*, fd_set*, fd_set*, const timeval*);
using TRecv = int(WINAPI*)(SOCKET, char*, int, int);
using TShutdown = int(WINAPI*)(SOCKET, int);
using TCloseSocket = int(WINAPI*)(SOCKET);
using TWsaGetLastError = int(WINAPI*)();
using TGetHostByName = hostent*(WINAPI*)(const char*);

// The entry points the echo path calls; null when the library or the name
// was not found.
struct TWinsockEntries {
    HMODULE library = nullptr;
    TWsaStartup WSAStartup = nullptr;
    TSocketEntry socket = nullptr;
    TSetSockOpt setsockopt = nullptr;
    THtons htons = nullptr;
    TSendTo sendto = nullptr;
    TSelect select = nullptr;
    TRecv recv = nullptr;
    TShutdown shutdown = nullptr;
    TCloseSocket closesocket = nullptr;
    TWsaGetLastError WSAGetLastError = nullptr;
    TGetHostByName gethostbyname = nullptr;

    bool Complete() const;
};

// Loads wsock32.dll and looks up each of its 51 Winsock 1.1 names once, in
// the library's order; the process keeps the library bound.
const TWinsockEntries& BindWinsock();
