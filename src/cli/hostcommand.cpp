// host NAME or host ADDRESS: a name's address or an address's name, by
// the Host IP tab's run, then IPv6 and the names devices give themselves.
#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "discover/discover.h"

namespace {

// How long host waits for a device to name itself.
const int32_t HostNamesWaitMs = 1000;

// The names a device gives itself, for an address reverse DNS has no name
// for; none without a UDP socket.
TDevice OwnNamesOf(uint32_t address, TNameProbe& probe, TPump& pump, const TConsole& console)
{
    std::vector<TDevice> devices(1);
    devices[0].Address = address;
    try {
        TProbeSession<TNameProbe> session(probe);
        TOwnNaming naming(probe, HostNamesWaitMs, HostNamesWaitMs);
        naming.Gather(devices, pump);
        naming.Name(devices);
        OwnNamesAsSystemText(devices, console);
    } catch (const std::exception&) {
    }
    return devices[0];
}

// An IPv6 address's name, or a name's IPv6 address (where it has no IPv4
// one, or with -6): empty text when there is none.
std::string LookUpIPv6(const std::string& asked, bool reverse, TPump& pump)
{
    TNetAddress address;
    if (ResolveNetAddress(asked, TFamilyChoice::V6, address, pump) != TLookupEnd::Found)
        return "";
    return reverse ? NameOfAddress(address, pump) : AddressText(address);
}

} // namespace

const std::vector<std::string> HostFields = {"name", "address", "name_source"};

// An address of either family is looked up for its name, anything else for
// its address: IPv4 as the tab's Get IP does, then IPv6. A name without an
// address is an unknown host; an address without a name is an answer of
// none.
int RunHostCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TConsoleField query(request.Operands[0]);
    TConsoleControl result, button;
    TConsolePump pump(console, false, [] { return std::string(); });
    BindHostIPTab({query, result, button, query, result, button, pump});
    std::string asked = Trim(query.GetText());
    TAddressBytes address;
    const TFamilyChoice choice = FamilyChoice(request);
    const bool reverse4 = ParseDottedQuad(asked, address), reverse6 = asked.find(':') != std::string::npos;
    const bool reverse = reverse4 || reverse6;
    if (reverse4)
        GetHostClick();
    else if (!reverse6 && choice != TFamilyChoice::V6)
        GetIPClick();
    if (result.GetText().empty() && !console.Interrupted() && (reverse6 || (!reverse4 && choice != TFamilyChoice::V4)))
        result.SetText(LookUpIPv6(asked, reverse6, pump));
    std::string found = result.GetText(), shown = found, source = found.empty() || !reverse ? "" : "dns";
    if (found.empty() && reverse4 && !console.Interrupted()) {
        TDevice device = OwnNamesOf(Ipv4Number(address), system.Names, pump, console);
        found = BestName(device).Name;
        source = BestName(device).Source;
        shown = ShownName(device);
    }
    TOutput output(console, request.Format, HostFields);
    if (!found.empty()) {
        TResultLine line;
        line.Text = shown;
        line.Record = {{HostFields[0], reverse ? found : asked},
                       {HostFields[1], reverse ? asked : found},
                       {HostFields[2], source.empty() ? TField::TValue{} : TField::TValue{source}}};
        output.Add(line);
    } else if (!console.Interrupted()) {
        if (!reverse)
            output.Add(UnknownHostLine(asked));
        else
            output.Note("host: " + asked + " has no name");
    }
    return Finish(output, request, {{"query", query.GetText()}}, console, !found.empty(), false);
}
