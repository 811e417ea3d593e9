// The console program's trace: requests for many hops in flight at once,
// each answer matched to its request, one line per hop in hop order as
// each hop is settled; and the report of many rounds, with each hop's loss
// and delay. The window's Trace keeps its own run (trace.h), one hop after
// another; the lines are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/hoprequests.h"

struct TPathSettings {
    int32_t TimeoutMs = 5000;  // the longest wait of a request
    int32_t MaxHops = 40;      // hops 1 to MaxHops - 1 are asked
    // Past a hop that does not answer, up to the target, an unreachable
    // answer or the hop limit. Without it the first silent hop ends the
    // trace, after its whole wait, as the tab's trace does.
    bool KeepGoing = false;
};

// How a trace ended.
enum class TPathEnd {
    Target,       // the target answered, or refused with its own unreachable
    Unreachable,  // a router said the target cannot be reached, or an error
    NoRoute,      // the system has no route to the target
    Silent,       // a hop did not answer
    MaxHops,      // the hop limit came first
    Stopped,      // the host went away (Ctrl+C)
};

// When a request that has no answer yet is given up: at its whole wait, or,
// once a farther hop has answered, at Near times that hop's round trip (as
// traceroute's -w 5,3,10), but not before Floor: a router that was silent
// so far is not waited for longer than the path shows it needs.
namespace PathWaits {
const uint64_t FloorUs = 50000;
const uint64_t Near = 10;
// Requests in flight beyond the farthest hop that answered: a few, so
// that a router that answers unreachable for the target is not asked for
// many answers its limit would refuse. Once those have stayed silent past
// the near wait, the rest up to the hop limit go out together, so that a
// silent tail costs one wait.
const int Ahead = 4;
}

// Traces the path the probe was opened for, to a target of this family:
// the header, then one line per hop.
TPathEnd TracePath(TPathProbe& probe, TFamily family, const TPathSettings& settings, TResultList& list, TPump& pump);

// One hop of a report.
struct THopStats {
    int Hop = 0;
    bool Answered = false;
    TNetAddress Address;  // the first that answered for the hop
    std::string Mark;     // the target's refusal: its code as a trace line marks it (!X, …)
    uint32_t Sent = 0, Received = 0;
    uint64_t LastUs = 0, BestUs = 0, WorstUs = 0;
    double SumUs = 0, SumSquaresUs = 0;

    double LossPercent() const;
    double AverageMs() const;
    // The sample standard deviation; 0 below two answers.
    double StDevMs() const;
    void Add(uint64_t roundTripUs);
};

struct TPathReport {
    std::vector<THopStats> Hops;  // hop 1 to the path's end
    TPathEnd End = TPathEnd::MaxHops;
    // The path went silent: no answer came past this hop (0: none at all),
    // and the report stopped a few silent hops after it.
    int SilentAfter = -1;
};

// Requests per hop of a report that a router answers in one burst; after
// them the rounds are a second apart, the rate a router answers at.
namespace PathRounds {
const int Burst = 5;
const uint64_t IntervalUs = 1000000;
// Silent hops a report asks past the last that answered.
const int SilentTail = 3;
}

// A report's rounds one at a time, for a screen that shows the hops as they
// go: the first finds the path's end, each later one asks every hop up to
// it once more. Each call that waits returns false when the pump's host went
// away first, the report's end then Stopped.
class TPathRounds {
public:
    TPathRounds(TPathProbe& probe, const TPathSettings& settings);
    ~TPathRounds();
    bool First(TPump& pump);
    bool Next(TPump& pump);
    // Waits until the probe's clock reads untilUs, counting the late
    // answers that come meanwhile.
    bool WaitUntil(uint64_t untilUs, TPump& pump);
    // Waits for the answers still expected, up to the end of their wait.
    bool AwaitLate(TPump& pump);
    // The counters from zero, the path as the first round found it.
    void Restart();
    const TPathReport& Report() const;
    // When the latest round started, on the probe's clock.
    uint64_t RoundStartUs() const;
    uint64_t NowUs() const;
    // Rounds counted since the start or the restart.
    int Rounds() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// rounds rounds of one request per hop up to the path's end; the first
// finds that end.
TPathReport ReportPath(TPathProbe& probe, const TPathSettings& settings, int rounds, TPump& pump);

// A report's line: hop, address (??? when it never answered; a refusing
// target's with its code, as a trace line marks it), loss, sent,
// and the last, average, best and worst round trip and its deviation in ms.
// The address column is 16 characters wide, 40 when the path is IPv6.
std::string ReportLine(const THopStats& hop, bool v6);
std::string ReportHeader(bool v6);
// Where each of the report's columns ends, for a screen that cuts them.
std::vector<size_t> ReportColumnEnds(bool v6);

// The names of a report line's values.
extern const std::vector<std::string> ReportFields;
// A report's lines, each with its values apart.
std::vector<TResultLine> ReportLines(const TPathReport& report, bool v6);
