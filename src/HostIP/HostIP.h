// The two name-service operations shared by every tool, and the Host&IP
// tab's handlers. Every lookup is made on a worker thread; the caller waits
// for its answer with its pump running, so a window never goes deaf on a
// slow or silent resolver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/pump.h"
#include "core/textrules.h"
#include "core/widgets.h"
#include "core/workers.h"
#include "probes/lookup.h"

// The one resolver every tool's lookups go through. A lookup's worker holds
// it too, so it lives as long as any lookup, even one nobody waits for.
void BindResolver(std::shared_ptr<TLookupProbe> resolver);
std::shared_ptr<TLookupProbe> BoundResolver();

// The resolver is handed a name buffer of this size, terminator included:
// a longer name is refused without asking it.
const size_t LookupNameSize = 256;

// What a lookup came to: an answer, none, or none because the host went away
// (its window was closed, Ctrl+C) before the resolver answered.
enum class TLookupEnd { Found, NotFound, Abandoned };

// text's address as ask finds it on a worker (true when found), awaited with
// the pump; text too long for the resolver's buffer is not asked.
template <typename TAddress, typename TAsk>
TLookupEnd LookUpAddress(const std::string& text, TAsk ask, TAddress& address, TPump& pump)
{
    if (text.size() >= LookupNameSize)
        return TLookupEnd::NotFound;
    auto answer = AskOnce<std::optional<TAddress>>(
        [ask]() -> std::optional<TAddress> {
            TAddress found;
            if (!ask(found))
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

// The host's first IPv4 address. A name of more than 255 characters does not
// fit the resolver's name buffer and is refused without asking it.
TLookupEnd ResolveHostAddress(const std::string& name, TAddressBytes& address, TPump& pump);

// The dotted text of the host's first IPv4 address. On failure the result is
// false and ipText is left as it was passed in. A dotted address goes to the
// resolver unchanged, like a name.
bool HostToIP(const std::string& name, std::string& ipText, TPump& pump);

// The host's official name, or empty text when the address has none (or the
// host went away first). A text that is not an address is looked up as
// 255.255.255.255.
void IPToHost(const std::string& ipText, std::string& name, TPump& pump);

// The address of a name or an address literal of either family, of the
// family chosen (the console program's lookups).
TLookupEnd ResolveNetAddress(const std::string& text, TFamilyChoice choice, TNetAddress& address, TPump& pump);
// How a tool finds its target's address: the tabs' IPv4 lookup
// (ResolveHostAddress), or the console program's of either family.
using TTargetLookup = std::function<TLookupEnd(const std::string& text, TNetAddress& address, TPump& pump)>;
TLookupEnd ResolveIpv4Target(const std::string& text, TNetAddress& address, TPump& pump);
TTargetLookup TargetLookup(TFamilyChoice choice);
// The name of the host at an address of either family, or empty text.
std::string NameOfAddress(const TNetAddress& address, TPump& pump);

// The names of the addresses of a sweep, many asked at once ahead of the one
// taken next, each taken in order.
class TReverseLookups {
public:
    // How many lookups are in flight at once, at most.
    static const unsigned Width = 64;

    // The address text of each of count addresses, by its place in the sweep.
    TReverseLookups(std::function<std::string(uint64_t index)> addressOf, uint64_t count);
    // The same for addresses of either family.
    TReverseLookups(std::function<TNetAddress(uint64_t index)> addressOf, uint64_t count);
    // The name of the address at index (the next in order), or empty text;
    // none when the host went away before it came.
    std::optional<std::string> Name(uint64_t index, TPump& pump) { return pool_.Take(index, pump); }

private:
    TAheadPool<std::string> pool_;
};

// The controls of the Host&IP tab.
struct THostIPTab {
    TWidget& IPToHostEdit;
    TWidget& HostResultEdit;
    TWidget& GetHostButton;
    TWidget& HostToIPEdit;
    TWidget& IPResultEdit;
    TWidget& GetIPButton;
    TPump& Pump;
};

// The tab that every later click uses.
void BindHostIPTab(const THostIPTab& tab);

// "Get IP": name field → address field, emptied when the name does not
// resolve. The button is disabled while the lookup is under way.
void GetIPClick();
// "Get Host": address field → name field, emptied when the address has no
// name. The button is disabled while the lookup is under way.
void GetHostClick();
