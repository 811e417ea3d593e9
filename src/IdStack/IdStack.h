// The socket stack: the wrappers the echo client's socket handle calls, and
// address text conversion. One stack serves the whole process; the stack
// itself is portable, its implementations are not.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/textrules.h"

// A socket handle as the library gives it; all bits set when there is none.
using TSocket = uintptr_t;
const TSocket InvalidSocket = ~TSocket(0);
// What a socket call returns on failure.
const int SocketError = -1;

// The Winsock 1.1 numbering that the stack passes on.
namespace Ws1 {
const int AfInet = 2;
const int SockRaw = 3;
const int IpProtoIp = 0;
const int IpTtl = 7;
const int SdSend = 1;
const int NetUnreachable = 10051;   // WSAENETUNREACH
const int HostUnreachable = 10065;  // WSAEHOSTUNREACH
}

// A dotted address: three fields fetched at dots, the fourth everything that
// remains; each read by the text-to-number rule and from 0 to 255.
bool IsDottedAddress(const std::string& text);
// Four fields fetched at dots; the low 8 bits of each, first field first.
TAddressBytes TextToAddress(const std::string& text);

class TIdStack {
public:
    virtual ~TIdStack() = default;

    virtual TSocket Socket(int family, int type, int protocol) = 0;
    virtual int SetSockOpt(TSocket handle, int level, int option, const char* value, int length) = 0;
    virtual int SendTo(TSocket handle, const char* buffer, int length, const TAddressBytes& address,
                       uint16_t port) = 0;
    // select on a read set of this one handle: 1 readable, 0 the wait ran
    // out, -1 select failed.
    virtual int SelectReadable(TSocket handle, int32_t milliseconds) = 0;
    virtual int Receive(TSocket handle, char* buffer, int length) = 0;
    virtual void Close(TSocket handle) = 0;
    // The system's millisecond tick count and the process's id.
    virtual uint32_t TickCount() = 0;
    virtual uint32_t ProcessId() = 0;

    // "localhost" in any letter case is 127.0.0.1 and a dotted text is
    // itself, both without a lookup; any other name is looked up and gives
    // empty text when it does not resolve.
    std::string ResolveHost(const std::string& text);
    // After a call that returned SocketError: whether its error is one of
    // the ignored codes. Reports nothing.
    bool CheckSocketResult(int result, std::initializer_list<int> ignored = {});
    virtual int LastError() = 0;

protected:
    virtual bool IsLocalHostName(const std::string& text) = 0;
    virtual bool LookUp(const std::string& name, TAddressBytes& address) = 0;
};
