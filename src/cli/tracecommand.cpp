// trace HOST: the path's hops once, or with --report asked a number of
// times; --watch goes to watchtrace.cpp.
#include <algorithm>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "trace/pathtrace.h"
#include "trace/trace.h"

namespace {

// Whether every hop short of the target stayed silent while the target
// answered (answered: each hop's, the target's last).
bool OnlyTargetAnswered(const std::vector<bool>& answered)
{
    return answered.size() > 1 && answered.back() &&
           std::none_of(answered.begin(), answered.end() - 1, [](bool hop) { return hop; });
}

std::vector<bool> TraceHopsAnswered(const std::vector<TResultLine>& lines)
{
    const std::string silent = HopWord(TReplyKind::ReplyTimedOut);
    std::vector<bool> answered;
    for (const TResultLine& line : lines)
        for (const TField& field : line.Record)
            if (field.Name == TraceFields[4])
                answered.push_back(std::get<std::string>(field.Value) != silent);
    return answered;
}

std::vector<bool> ReportHopsAnswered(const TPathReport& report)
{
    std::vector<bool> answered;
    for (const THopStats& hop : report.Hops)
        answered.push_back(hop.Answered);
    return answered;
}

} // namespace


// The trace's lines, or the report's, in text, CSV or JSON. A host that
// does not resolve is said to be unknown and nothing is sent; a trace that
// cannot have an ICMP socket says why before anything is printed.
int RunTraceCommand(const TRequest& request, TCliSystem& system)
{
    if (request.Has("--watch"))
        return RunTraceWatch(request, system);
    TConsole& console = system.Console;
    const bool report = request.Has("--report");
    const std::string host = request.Operands[0];
    TPathSettings settings;
    settings.TimeoutMs = request.Number("-w");
    settings.MaxHops = request.Number("-h");
    settings.KeepGoing = request.Has("--keep-going");
    const int rounds = request.Number("-c");
    const bool tcp = request.Has("--tcp");
    TPathProbe& probe = tcp ? static_cast<TPathProbe&>(system.TcpPaths) : system.Paths;
    TOutput output(console, request.Format, report ? ReportFields : TraceFields);
    TRecord parameters = {{"host", host}, Number("timeout_ms", settings.TimeoutMs), Number("max_hops", settings.MaxHops),
                          {"keep_going", settings.KeepGoing}};
    if (report)
        parameters.push_back(Number("count", rounds));
    parameters.push_back({"protocol", std::string(tcp ? "tcp" : "icmp")});
    if (tcp) {
        parameters.push_back(Number("port", request.Number("-p")));
        system.TcpPaths.UsePort(static_cast<uint16_t>(request.Number("-p")));
    }
    TConsolePump pump(console, !request.Quiet, [&] {
        return report ? std::string("trace: asking each hop ") + std::to_string(rounds) + " times"
                      : "trace: hop " + std::to_string(output.Results().size() + 1);
    });
    TNetAddress target;
    TLookupEnd lookup = ResolveNetAddress(Trim(host), FamilyChoice(request), target, pump);
    if (lookup == TLookupEnd::NotFound)
        output.Add(UnknownHostLine(host));
    if (lookup != TLookupEnd::Found)
        return Finish(output, request, parameters, console, false, false);
    parameters.push_back(FamilyField(AddressText(target)));
    TProbeSession<TPathProbe> paths(probe, target, settings.TimeoutMs);
    TPathEnd end;
    std::vector<bool> answered;
    if (report) {
        TPathReport found = ReportPath(probe, settings, rounds, pump);
        for (const TResultLine& line : ReportLines(found, target.IsV6()))
            output.Add(line);
        if (found.SilentAfter >= 0)
            output.Note("trace: no answer past hop " + std::to_string(found.SilentAfter) + "; asked " +
                        std::to_string(PathRounds::SilentTail) + " silent hops past it");
        end = found.End;
        answered = ReportHopsAnswered(found);
    } else {
        end = TracePath(probe, target.Family, settings, output, pump);
        answered = TraceHopsAnswered(output.Results());
    }
    // A TCP trace's routers answer with ICMP errors, which a host's firewall
    // may keep out while the target's own answer comes in.
    if (tcp && end == TPathEnd::Target && OnlyTargetAnswered(answered)) {
        std::string advice = system.TcpPaths.SilentRoutersAdvice(target.IsV6());
        output.Note("trace: every router stayed silent while the target answered: a firewall may be keeping the "
                    "routers' answers out" +
                    (advice.empty() ? "" : "; " + advice));
    }
    return Finish(output, request, parameters, console, end == TPathEnd::Target, end == TPathEnd::NoRoute);
}
