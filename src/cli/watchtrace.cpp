// trace HOST --watch: the report's rounds without end (or -c of them), the
// table redrawn in place after each, as mtr's screen; q or Ctrl+C ends it
// and leaves the last table with a summary line below it.
#include <cstdio>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "trace/pathtrace.h"

namespace {

// How often the screen follows keys and a paused run looks again.
const uint64_t GlanceUs = 100000;

struct TWatchState {
    std::string Host;
    bool V6 = false;
    bool Paused = false;
    int Rounds = 0;
    uint64_t IntervalUs = 0;
};

std::string Seconds(uint64_t us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(us) / 1e6);
    return text;
}

TLiveTable WatchTable(const TPathReport& report, const TWatchState& state, const std::string& lastLine)
{
    TLiveTable table;
    table.ColumnEnds = ReportColumnEnds(state.V6);
    table.Lines.push_back("trace " + state.Host + "  round " + std::to_string(state.Rounds) + ", every " +
                          Seconds(state.IntervalUs) + (state.Paused ? "  PAUSED" : "") + "  (q quit, p pause, r reset)");
    table.Lines.push_back(ReportHeader(state.V6));
    for (const THopStats& hop : report.Hops)
        table.Lines.push_back(ReportLine(hop, state.V6));
    if (!lastLine.empty())
        table.Lines.push_back(lastLine);
    return table;
}

std::string Summary(const TPathReport& report, int rounds, bool reached, bool stopped)
{
    std::string line = "trace: " + std::to_string(rounds) + (rounds == 1 ? " round" : " rounds");
    if (reached)
        line += ", the target answered";
    else if (report.SilentAfter >= 0)
        line += ", no answer past hop " + std::to_string(report.SilentAfter);
    else
        line += ", the target did not answer";
    return line + (stopped ? "; stopped" : "");
}

} // namespace

TLiveTerminal& WatchTerminal(const TRequest& request, TConsole& console, const std::string& instead)
{
    const std::string command = request.Command->Name;
    if (request.Format != TFormat::Text)
        throw TUsageError(command, "--watch draws on the terminal; for CSV or JSON use " + instead);
    TLiveTerminal* terminal = console.LiveTerminal();
    if (!terminal)
        throw TUsageError(command, "--watch needs a terminal on standard output; for a file or a pipe use " + instead);
    return *terminal;
}

int RunTraceWatch(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TLiveTerminal& terminal = WatchTerminal(request, console, "--report");
    TWatchState state;
    state.Host = Trim(request.Operands[0]);
    state.IntervalUs = static_cast<uint64_t>(request.Number("-i")) * 1000;
    const int most = request.Has("-c") ? request.Number("-c") : 0;
    TPathSettings settings;
    settings.TimeoutMs = request.Number("-w");
    settings.MaxHops = request.Number("-h");
    const bool tcp = request.Has("--tcp");
    TPathProbe& probe = tcp ? static_cast<TPathProbe&>(system.TcpPaths) : system.Paths;
    if (tcp)
        system.TcpPaths.UsePort(static_cast<uint16_t>(request.Number("-p")));

    TNetAddress target;
    {
        TConsolePump lookupPump(console, !request.Quiet, [] { return std::string("trace: looking up the host"); });
        TLookupEnd lookup = ResolveNetAddress(state.Host, FamilyChoice(request), target, lookupPump);
        lookupPump.Flush();
        if (lookup == TLookupEnd::NotFound) {
            console.Say("trace: " + state.Host + ": unknown host");
            return ExitTrouble;
        }
        if (lookup != TLookupEnd::Found)
            return ExitInterrupted;
    }
    state.V6 = target.IsV6();
    if (AddressText(target) != state.Host)
        state.Host += " (" + AddressText(target) + ")";

    TProbeSession<TPathProbe> session(probe, target, settings.TimeoutMs);
    TPathRounds rounds(probe, settings);
    TLiveScreen screen(terminal);
    TLivePump pump(screen, console);
    auto show = [&](const std::string& lastLine) {
        state.Rounds = rounds.Rounds();
        state.Paused = pump.Paused();
        screen.Show(WatchTable(rounds.Report(), state, lastLine));
    };
    bool reached = false;
    auto record = [&](bool went) {
        reached = reached || rounds.Report().End == TPathEnd::Target;
        return went;
    };
    show("");
    bool going = record(rounds.First(pump));
    show("");
    while (going && (most == 0 || rounds.Rounds() < most)) {
        const uint64_t next = rounds.RoundStartUs() + state.IntervalUs;
        for (uint64_t now = rounds.NowUs(); going && (now < next || pump.Paused()); now = rounds.NowUs()) {
            going = rounds.WaitUntil(pump.Paused() ? now + GlanceUs : std::min(next, now + GlanceUs), pump);
            if (pump.TakeReset())
                rounds.Restart();
            show("");
        }
        going = going && record(rounds.Next(pump));
        show("");
    }
    const bool stopped = console.Interrupted();
    show(Summary(rounds.Report(), rounds.Rounds(), reached, stopped));
    if (stopped)
        return ExitInterrupted;
    return reached ? ExitAnswered : ExitNoAnswer;
}
