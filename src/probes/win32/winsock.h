// Winsock started for as long as the object lives, on every way out.
#pragma once

#include <winsock2.h>

class TWinsockStart {
public:
    explicit TWinsockStart(WORD version)
    {
        WSADATA data;
        WSAStartup(version, &data);
    }
    ~TWinsockStart() { WSACleanup(); }
    TWinsockStart(const TWinsockStart&) = delete;
    TWinsockStart& operator=(const TWinsockStart&) = delete;
};
