// The console program's lookups: either family, -4 and -6, and the names of
// IPv6 addresses. Apart from the tabs' lookups, which the window links
// alone.
#include "HostIP.h"

TLookupEnd ResolveNetAddress(const std::string& text, TFamilyChoice choice, TNetAddress& address, TPump& pump)
{
    return LookUpAddress(
        text,
        [resolver = BoundResolver(), text, choice](TNetAddress& found) { return resolver->Address(text, choice, found); },
        address, pump);
}

TTargetLookup TargetLookup(TFamilyChoice choice)
{
    return [choice](const std::string& text, TNetAddress& address, TPump& pump) {
        return ResolveNetAddress(text, choice, address, pump);
    };
}

std::string NameOfAddress(const TNetAddress& address, TPump& pump)
{
    return AskOnce<std::string>([resolver = BoundResolver(), address] { return resolver->NameOf(address); }, pump)
        .value_or("");
}

TReverseLookups::TReverseLookups(std::function<TNetAddress(uint64_t index)> addressOf, uint64_t count)
    : pool_([resolver = BoundResolver(), addressOf](uint64_t index) { return resolver->NameOf(addressOf(index)); }, count,
            Width)
{
}
