#include "HostIP.h"

#include "core/tabs.h"

namespace {

std::shared_ptr<TLookupProbe> Resolver;
std::optional<THostIPTab> Tab;

} // namespace

void BindResolver(std::shared_ptr<TLookupProbe> resolver)
{
    Resolver = std::move(resolver);
}

std::shared_ptr<TLookupProbe> BoundResolver()
{
    return Resolver;
}

TLookupEnd ResolveHostAddress(const std::string& name, TAddressBytes& address, TPump& pump)
{
    return LookUpAddress(
        name, [resolver = Resolver, name](TAddressBytes& found) { return resolver->FirstAddress(name, found); },
        address, pump);
}

bool HostToIP(const std::string& name, std::string& ipText, TPump& pump)
{
    TAddressBytes address;
    if (ResolveHostAddress(name, address, pump) != TLookupEnd::Found)
        return false;
    ipText = AddressToText(address);
    return true;
}

void IPToHost(const std::string& ipText, std::string& name, TPump& pump)
{
    name = AskOnce<std::string>([resolver = Resolver, ipText] { return resolver->HostName(ipText); }, pump)
               .value_or("");
}

TLookupEnd ResolveIpv4Target(const std::string& text, TNetAddress& address, TPump& pump)
{
    TAddressBytes bytes;
    TLookupEnd end = ResolveHostAddress(text, bytes, pump);
    if (end == TLookupEnd::Found)
        address = TNetAddress::V4(bytes);
    return end;
}

TReverseLookups::TReverseLookups(std::function<std::string(uint64_t index)> addressOf, uint64_t count)
    : pool_([resolver = Resolver, addressOf](uint64_t index) { return resolver->HostName(addressOf(index)); },
            count, Width)
{
}

void BindHostIPTab(const THostIPTab& tab)
{
    Tab.reset();
    Tab.emplace(tab);
}

void GetIPClick()
{
    THostIPTab& tab = *Tab;
    TRunningTab busy(tab.GetIPButton, nullptr, {}, tab.Pump);
    std::string address;
    if (!HostToIP(Trim(tab.HostToIPEdit.GetText()), address, tab.Pump))
        address.clear();
    tab.IPResultEdit.SetText(address);
}

void GetHostClick()
{
    THostIPTab& tab = *Tab;
    TRunningTab busy(tab.GetHostButton, nullptr, {}, tab.Pump);
    std::string name;
    IPToHost(Trim(tab.IPToHostEdit.GetText()), name, tab.Pump);
    tab.HostResultEdit.SetText(name);
}
