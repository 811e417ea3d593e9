// The socket stack over the Winsock 1.1 library bound by name.
#pragma once

#include "IdStack.h"
#include "IdWinsock.h"

class TIdStackWinsock : public TIdStack {
public:
    // Binds the library and starts it (version 1.1). Throws when the library
    // or one of the entry points the echo path needs is missing.
    TIdStackWinsock();

    SOCKET Socket(int family, int type, int protocol) override;
    int SetSockOpt(SOCKET handle, int level, int option, const char* value, int length) override;
    int SendTo(SOCKET handle, const char* buffer, int length, const TAddressBytes& address,
               uint16_t port) override;
    bool WaitReadable(SOCKET handle, int32_t milliseconds) override;
    int Receive(SOCKET handle, char* buffer, int length) override;
    void Close(SOCKET handle) override;

protected:
    bool LookUp(const std::string& name, TAddressBytes& address) override;
    int LastError() override;

private:
    const TWinsockEntries& ws_;
};
