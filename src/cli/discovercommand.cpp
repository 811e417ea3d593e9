// discover NETWORK: the devices of an IPv4 network with their names, MACs
// and vendors.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/tabs.h"
#include "core/vendors.h"
#include "discover/discover.h"

namespace {

// How long discover waits for names once the sweep is over: a device found
// during it had its wait then; one found only at the end (by the
// neighbour table) gets long enough for a phone in power save, which
// answers multicast DNS within 300 to 600 ms.
const int32_t DiscoverLateNamesWaitMs = 600;

// The devices' names, asked many at once; those not come before Ctrl+C stay
// empty.
void NameDevices(std::vector<TDevice>& devices, TPump& pump)
{
    std::vector<std::string> addresses;
    for (const TDevice& device : devices)
        addresses.push_back(Ipv4Text(device.Address));
    TReverseLookups lookups([addresses](uint64_t index) { return addresses[index]; }, addresses.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        std::optional<std::string> name = lookups.Name(i, pump);
        if (!name)
            return;
        devices[i].Name = *name;
    }
}

// A file's bytes, or none when it cannot be read. (C's streams: those of
// the C++ library would take their locales into a Windows program.)
std::string FileText(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::string text;
    char block[65536];
    size_t got;
    while (file && (got = std::fread(block, 1, sizeof block, file.get())) > 0)
        text.append(block, got);
    return text;
}

// Each MAC's vendor, from the registry's files (UTF-8), read only when a
// device has a MAC.
void NameVendors(std::vector<TDevice>& devices, const std::vector<std::string>& files, const TConsole& console)
{
    if (std::none_of(devices.begin(), devices.end(), [](const TDevice& device) { return device.HasMac; }))
        return;
    TVendorTable vendors;
    for (const std::string& file : files)
        vendors.Add(FileText(file));
    for (TDevice& device : devices)
        if (device.HasMac)
            device.Vendor = console.FromUtf8(vendors.VendorOf(device.Mac));
}

} // namespace


// Every address of an IPv4 network asked; the devices listed once the
// asking is over and their names are in.
int RunDiscoverCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TAddressSpan span = ParseAddressSpan("discover", request.Operands);
    if (span.V6)
        throw TUsageError("discover", "NETWORK must be an IPv4 network, not '" + request.Operands[0] + "'");
    TDiscoverSettings settings;
    settings.WaitMs = request.Number("-w");
    TOwnNaming naming(system.Names, settings.WaitMs, DiscoverLateNamesWaitMs);
    std::optional<TProbeSession<TNameProbe>> names;
    try {
        names.emplace(system.Names);
        settings.OnFound = [&naming](uint32_t address) { naming.Ask(address); };
        settings.OnStep = [&naming] { naming.Step(); };
    } catch (const std::exception&) {
        // No UDP socket: the devices keep reverse DNS's names alone.
    }
    TDiscoverProgress progress;
    const uint64_t all = uint64_t{span.Last} - span.First + 1;
    TConsolePump pump(console, !request.Quiet, [&] {
        std::string line = "discover: " + std::to_string(progress.Asked) + " of " + std::to_string(all) +
                           " asked, " + std::to_string(progress.Found) + " found";
        if (progress.Asked > 0)
            line += ", about " + std::to_string((progress.LeftMs + 999) / 1000) + " s left";
        return line;
    });
    std::vector<TDevice> devices;
    {
        TProbeSession<TDeviceProbe> session(system.Devices, span.First, span.Last, settings.WaitMs);
        devices = DiscoverDevices(system.Devices, span.First, span.Last, settings, pump, progress);
    }
    if (names) {
        naming.Gather(devices, pump);
        naming.Name(devices);
        OwnNamesAsSystemText(devices, console);
    }
    NameDevices(devices, pump);
    NameVendors(devices, system.VendorFiles, console);
    TOutput output(console, request.Format, DiscoverFields);
    if (!devices.empty())
        for (const TResultLine& line : DeviceLines(devices))
            output.Add(line);
    TRecord parameters = {{"network", request.Operands[0]}, Number("first", span.First - span.Base),
                          Number("last", span.Last - span.Base), Number("timeout_ms", settings.WaitMs)};
    return Finish(output, request, parameters, console, !devices.empty(), false);
}
