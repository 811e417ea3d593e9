#include "HostIP.h"

#include "core/tabs.h"

namespace {

// The resolver is handed a name buffer of this size, terminator included.
const size_t NameBufferSize = 256;

std::shared_ptr<TLookupProbe> Resolver;
std::optional<THostIPTab> Tab;

// One lookup on a worker, awaited with the pump running.
template <typename TAnswer>
std::optional<TAnswer> AskAside(std::function<TAnswer()> lookup, TPump& pump)
{
    TAheadPool<TAnswer> worker([lookup](uint64_t) { return lookup(); }, 1, 1);
    return worker.Take(0, pump);
}

} // namespace

void BindResolver(std::shared_ptr<TLookupProbe> resolver)
{
    Resolver = std::move(resolver);
}

TLookupEnd ResolveHostAddress(const std::string& name, TAddressBytes& address, TPump& pump)
{
    if (name.size() >= NameBufferSize)
        return TLookupEnd::NotFound;
    auto answer = AskAside<std::optional<TAddressBytes>>(
        [resolver = Resolver, name]() -> std::optional<TAddressBytes> {
            TAddressBytes found;
            if (!resolver->FirstAddress(name, found))
                return std::nullopt;
            return found;
        },
        pump);
    if (!answer)
        return TLookupEnd::Abandoned;
    if (!*answer)
        return TLookupEnd::NotFound;
    address = **answer;
    return TLookupEnd::Found;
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
    name = AskAside<std::string>([resolver = Resolver, ipText] { return resolver->HostName(ipText); }, pump)
               .value_or("");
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
