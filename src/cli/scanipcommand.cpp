// scanip NETWORK: the names of a network's addresses, by the Scan IP
// tab's run for IPv4.
#include "HostIP/HostIP.h"
#include "ScanIP/ScanIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/textrules.h"

namespace {

// "a.b.c", the first three numbers of the addresses of a block of 256.
std::string BlockPrefix(uint32_t block)
{
    return std::to_string(block >> 16 & 255) + "." + std::to_string(block >> 8 & 255) + "." +
           std::to_string(block & 255);
}

// An IPv6 network's names, asked ahead and listed in address order as the
// tab lists an IPv4 range's: the address, its host number, the name.
void ScanIPv6Network(const TAddressSpan& span, TOutput& output, TConsole& console, bool showProgress)
{
    uint32_t done = 0;
    TConsolePump pump(console, showProgress, [&] {
        return "scanip: " + AddressText(HostOf(span.Base6, span.First + done)) + " (" + std::to_string(done) + " of " +
               std::to_string(span.Last - span.First + 1) + ")";
    });
    const TNetAddress network = span.Base6;
    const uint32_t first = span.First;
    TReverseLookups lookups([network, first](uint64_t index) { return HostOf(network, first + static_cast<uint32_t>(index)); },
                            uint64_t{span.Last} - span.First + 1);
    for (uint32_t number = span.First; number <= span.Last; ++number, ++done) {
        pump.Pump();
        std::optional<std::string> name = lookups.Name(number - span.First, pump);
        if (!name || console.Interrupted())
            return;
        if (name->empty())
            continue;
        std::string address = AddressText(HostOf(span.Base6, number));
        TResultLine line;
        line.Text = AppendColumn("", address, "                                          ", 41) + *name;
        line.Record = {{IPScanFields[0], address}, {IPScanFields[1], int64_t{number}}, {IPScanFields[2], *name}};
        output.Add(line);
    }
}

} // namespace


// The span is swept a block of 256 addresses at a time, each block by the
// tab's own run; an IPv6 network address after address.
int RunIPScanCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TAddressSpan span = ParseAddressSpan("scanip", request.Operands);
    if (span.V6) {
        TOutput output(console, request.Format, IPScanFields);
        ScanIPv6Network(span, output, console, !request.Quiet);
        return Finish(output, request,
                      {{"prefix", request.Operands[0]}, Number("first", span.First), Number("last", span.Last),
                       {"network", span.Network}, FamilyField("::")},
                      console, !output.Results().empty(), false);
    }
    TConsoleControl start, stop(&console), label;
    TConsoleProgress progress;
    TOutput output(console, request.Format, IPScanFields);
    const long all = static_cast<long>(span.Last - span.First) + 1;
    long doneBefore = 0;
    TConsolePump pump(console, !request.Quiet, [&] {
        long done = doneBefore + (progress.Position < 0 ? 0 : progress.Position + 1L);
        return "scanip: " + label.GetText() + " (" + std::to_string(done) + " of " + std::to_string(all) + ")";
    });
    for (uint32_t block = span.First >> 8; block <= span.Last >> 8 && !console.Interrupted(); ++block) {
        uint32_t low = block == span.First >> 8 ? span.First & 255 : 0;
        uint32_t high = block == span.Last >> 8 ? span.Last & 255 : 255;
        TConsoleField prefix(BlockPrefix(block)), first(std::to_string(low)), last(std::to_string(high));
        progress.Position = -1;
        BindIPScanTab({prefix, first, last, start, stop, label, progress, output, pump});
        RunIPScan();
        doneBefore += static_cast<long>(high - low) + 1;
    }
    TRecord parameters = {{"prefix", request.Operands[0]}, Number("first", span.First - span.Base),
                          Number("last", span.Last - span.Base)};
    if (!span.Network.empty())
        parameters.push_back({"network", span.Network});
    return Finish(output, request, parameters, console, !output.Results().empty(), false);
}
