// The socket stack over the Winsock 1.1 library bound by name.
#pragma once

#include <exception>

#include "IdStack.h"
#include "IdWinsock.h"

// The library, or an entry point the echo path needs, is missing.
class TWinsockMissing : public std::exception {
public:
    const char* what() const noexcept override { return "wsock32.dll or one of its entry points is missing"; }
};

class TIdStackWinsock : public TIdStack {
public:
    // Binds the library and starts it (version 1.1). Throws when the library
    // or one of the entry points the echo path needs is missing.
    TIdStackWinsock();

    TSocket Socket(int family, int type, int protocol) override;
    int SetSockOpt(TSocket handle, int level, int option, const char* value, int length) override;
    int SendTo(TSocket handle, const char* buffer, int length, const TAddressBytes& address,
               uint16_t port) override;
    int SelectReadable(TSocket handle, int32_t milliseconds) override;
    int Receive(TSocket handle, char* buffer, int length) override;
    void Close(TSocket handle) override;
    uint32_t TickCount() override;
    uint32_t ProcessId() override;
    int LastError() override;

protected:
    bool IsLocalHostName(const std::string& text) override;
    bool LookUp(const std::string& name, TAddressBytes& address) override;

private:
    const TWinsockEntries& ws_;
};
