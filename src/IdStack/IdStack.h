// The socket stack: the wrappers the echo client's socket handle calls, and
// address text conversion. One stack serves the whole process.
#pragma once

#include <winsock2.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

using TAddressBytes = std::array<uint8_t, 4>;

// A dotted address: three fields fetched at dots, the fourth everything that
// remains; each read by the text-to-number rule and from 0 to 255.
bool IsDottedAddress(const std::string& text);
// Four fields fetched at dots; the low 8 bits of each, first field first.
TAddressBytes TextToAddress(const std::string& text);
// The four bytes in order as unsigned decimal, joined by ".".
std::string AddressToText(const TAddressBytes& bytes);
// The select time value of a wait: false for -2, which means no limit.
bool WaitTimeValue(int32_t milliseconds, timeval& value);

class TIdStack {
public:
    virtual ~TIdStack() = default;

    virtual SOCKET Socket(int family, int type, int protocol) = 0;
    virtual int SetSockOpt(SOCKET handle, int level, int option, const char* value, int length) = 0;
    virtual int SendTo(SOCKET handle, const char* buffer, int length, const TAddressBytes& address,
                       uint16_t port) = 0;
    // select on a read set of this one handle; true exactly when it returns 1.
    virtual bool WaitReadable(SOCKET handle, int32_t milliseconds) = 0;
    virtual int Receive(SOCKET handle, char* buffer, int length) = 0;
    virtual void Close(SOCKET handle) = 0;

    // "localhost" in any letter case is 127.0.0.1 and a dotted text is
    // itself, both without a lookup; any other name is looked up and gives
    // empty text when it does not resolve.
    std::string ResolveHost(const std::string& text);
    // After a call that returned SOCKET_ERROR: whether its error is one of
    // the ignored codes. Reports nothing.
    bool CheckSocketResult(int result, std::initializer_list<int> ignored = {});

protected:
    virtual bool LookUp(const std::string& name, TAddressBytes& address) = 0;
    virtual int LastError() = 0;
};

// The process's one stack; null until the first component creates it.
extern TIdStack* SocketStack;
