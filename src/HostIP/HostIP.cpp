#include "HostIP.h"

namespace {

// The resolver is handed a name buffer of this size, terminator included.
const size_t NameBufferSize = 256;

TLookupProbe* Resolver = nullptr;

} // namespace

void BindResolver(TLookupProbe& resolver)
{
    Resolver = &resolver;
}

bool ResolveHostAddress(const std::string& name, TAddressBytes& address)
{
    return name.size() < NameBufferSize && Resolver->FirstAddress(name, address);
}

bool HostToIP(const std::string& name, std::string& ipText)
{
    TAddressBytes address;
    if (!ResolveHostAddress(name, address))
        return false;
    ipText = AddressToText(address);
    return true;
}

void IPToHost(const std::string& ipText, std::string& name)
{
    name = Resolver->HostName(ipText);
}

void GetIPClick(TWidget& nameEdit, TWidget& addressResultEdit)
{
    std::string address;
    if (!HostToIP(Trim(nameEdit.GetText()), address))
        address.clear();
    addressResultEdit.SetText(address);
}

void GetHostClick(TWidget& addressEdit, TWidget& nameResultEdit)
{
    std::string name;
    IPToHost(Trim(addressEdit.GetText()), name);
    nameResultEdit.SetText(name);
}
