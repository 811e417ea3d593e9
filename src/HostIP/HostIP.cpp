#include "HostIP.h"

#include <winsock2.h>

#include "controls/controls.h"
#include "controls/textrules.h"

namespace {

// The resolver is handed a name buffer of this size, terminator included.
const size_t NameBufferSize = 256;

// Each operation holds its own start of the socket library, nested inside
// any start its caller already holds.
class TSocketsStarted {
public:
    TSocketsStarted()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
    }
    ~TSocketsStarted() { WSACleanup(); }
    TSocketsStarted(const TSocketsStarted&) = delete;
    TSocketsStarted& operator=(const TSocketsStarted&) = delete;
};

} // namespace

bool HostToIP(const std::string& name, std::string& ipText)
{
    if (name.size() >= NameBufferSize)
        return false;
    TSocketsStarted sockets;
    char buffer[NameBufferSize] = {};
    name.copy(buffer, name.size());
    const hostent* host = gethostbyname(buffer);
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    ipText = AddressText(reinterpret_cast<const unsigned char*>(host->h_addr_list[0]));
    return true;
}

void IPToHost(const std::string& ipText, std::string& name)
{
    TSocketsStarted sockets;
    unsigned long address = inet_addr(ipText.c_str());
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    name = host && host->h_name ? host->h_name : "";
}

void GetIPClick(TControl& nameEdit, TControl& addressResultEdit)
{
    std::string address;
    if (!HostToIP(Trim(nameEdit.GetText()), address))
        address.clear();
    addressResultEdit.SetText(address);
}

void GetHostClick(TControl& addressEdit, TControl& nameResultEdit)
{
    std::string name;
    IPToHost(Trim(addressEdit.GetText()), name);
    nameResultEdit.SetText(name);
}
