// ping HOST: the Ping tab's own run, its lines and a summary after them;
// more hosts, a network or --watch go to pingmany.cpp.
#include <algorithm>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "ping/ping.h"

namespace {

// After the lines: requests sent and answered, the loss, and the shortest,
// average and longest round trip of the answered ones, as ping programs
// print them.
void SummarizePing(TOutput& output)
{
    int64_t sent = static_cast<int64_t>(output.Results().size()), received = 0, sum = 0;
    int64_t shortest = INT64_MAX, longest = 0;
    for (const TResultLine& line : output.Results()) {
        if (std::get<int64_t>(line.Record[4].Value) != 0)
            continue;
        int64_t rtt = std::get<int64_t>(line.Record[2].Value);
        ++received;
        sum += rtt;
        shortest = std::min(shortest, rtt);
        longest = std::max(longest, rtt);
    }
    int64_t lost = sent - received, lossPercent = sent ? lost * 100 / sent : 0;
    TRecord summary = {Number("sent", sent), Number("received", received), Number("lost", lost),
                       Number("loss_percent", lossPercent)};
    std::vector<std::string> lines = {"Packets: sent " + std::to_string(sent) + ", received " +
                                      std::to_string(received) + ", lost " + std::to_string(lost) + " (" +
                                      std::to_string(lossPercent) + "% loss)"};
    if (received == 0) {
        summary.insert(summary.end(), {{"min_ms", {}}, {"avg_ms", {}}, {"max_ms", {}}});
    } else {
        int64_t average = (sum + received / 2) / received;
        summary.insert(summary.end(), {Number("min_ms", shortest), Number("avg_ms", average), Number("max_ms", longest)});
        lines.push_back("Round trip: min " + std::to_string(shortest) + " ms, avg " + std::to_string(average) +
                        " ms, max " + std::to_string(longest) + " ms");
    }
    output.Summarize(summary, lines);
}

} // namespace


int RunPingCommand(const TRequest& request, TCliSystem& system)
{
    if (request.Operands.size() > 1 || request.Operands[0].find('/') != std::string::npos || request.Has("--watch"))
        return RunPingHosts(request, system);
    TConsole& console = system.Console;
    const bool endless = request.Has("-t");
    TConsoleField host(request.Operands[0]), bytes(request.Option("-l")), packets(request.Option("-n")),
        timeout(request.Option("-w"));
    TConsoleControl start, stop(&console);
    TOutput output(console, request.Format, PingFields);
    TConsolePump pump(console, !request.Quiet, [&] {
        return "ping: " + std::to_string(output.Results().size()) + (endless ? " sent" : " of " + packets.GetText());
    });
    PingTargetIP.clear();
    BindPingTab({host, bytes, packets, timeout, start, stop, output, pump, {request.Number("-i"), endless},
                 TargetLookup(FamilyChoice(request))},
                system.Ping);
    RunPing();
    bool answered = false;
    for (const TResultLine& line : output.Results())
        answered = answered || std::get<int64_t>(line.Record[4].Value) == 0;
    if (output.Started())
        SummarizePing(output);
    TRecord parameters = {{"host", host.GetText()}, Number("bytes", request.Number("-l")),
                          {"packets", endless ? TField::TValue{} : TField::TValue{int64_t{request.Number("-n")}}},
                          Number("timeout_ms", request.Number("-w")), Number("interval_ms", request.Number("-i")),
                          FamilyField(PingTargetIP)};
    return Finish(output, request, parameters, console, answered, PingNoRoute);
}
