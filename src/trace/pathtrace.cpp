#include "pathtrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "trace/trace.h"

const std::vector<std::string> ReportFields = {"hop",     "address", "loss_percent", "sent",
                                               "last_ms", "avg_ms",  "best_ms",      "worst_ms",
                                               "stdev_ms"};

namespace {

const uint64_t FrameUs = 16000;
const char MaxHopsWord[] = "MAX HOPS EXCEEDED";
const char NeverAnswered[] = "???";

enum class THopState { Unsent, InFlight, Answered, Silent };

struct THop {
    THopState State = THopState::Unsent;
    uint32_t Probe = 0;
    uint64_t SentUs = 0;
    uint64_t SettledUs = 0;
    THopAnswer Answer;
    bool NoRoute = false;

    bool Settled() const { return State == THopState::Answered || State == THopState::Silent; }
    uint64_t RoundTripUs() const { return Answer.AtUs - SentUs; }
};

bool Ends(const THop& hop)
{
    return hop.State == THopState::Answered && hop.Answer.Kind != TReplyKind::ReplyTtlExceeded;
}

// The target answered: an echo (an accepted or reset connection), or its
// own refusal.
bool Reached(const THopAnswer& answer)
{
    return answer.Kind == TReplyKind::ReplyEcho || (answer.Kind == TReplyKind::ReplyUnreachable && answer.Refused);
}

// An unreachable answer's code as traceroute(8) marks it: !N network, !H
// host, !P protocol, !F fragmentation needed, !S source route failed, !X
// prohibited, !V host precedence, !C precedence cut off; else !<code>. Port
// unreachable is unmarked: traceroute takes it as a target's usual answer
// (traceroute -T shows a target that rejects so without a mark).
std::string UnreachableMark(TFamily family, uint8_t code)
{
    static const char Marks4[] = "NHP FSNHNXXNHXVC";  // by code, 0 to 15
    static const char Marks6[] = "NXHH ";              // by ICMPv6 code, 0 to 4
    const char* marks = family == TFamily::V6 ? Marks6 : Marks4;
    size_t known = family == TFamily::V6 ? sizeof Marks6 - 1 : sizeof Marks4 - 1;
    if (code >= known)
        return "!<" + std::to_string(code) + ">";
    return marks[code] == ' ' ? "" : std::string("!") + marks[code];
}

uint64_t NearWaitUs(uint64_t roundTripUs)
{
    return std::max(PathWaits::FloorUs, PathWaits::Near * roundTripUs);
}

// One request for each of hops 1 to Last, as many in flight at once as the
// probe allows; answers are matched by the request's number, and late or
// repeated ones are passed over.
class THopAsker {
public:
    struct TRules {
        int Last = 1;
        uint64_t WaitUs = 0;
        // A silent request is given up at the near wait of a farther hop's
        // answer.
        bool EndEarly = false;
        // Requests go out Ahead of the farthest hop that answered; else all
        // at once.
        bool Ramp = true;
        // Once the requests past the farthest answer have stayed silent for
        // the near wait, the rest go out.
        bool SendRestOnSilence = false;
        // A path known from an earlier round: no request waits longer than
        // the near wait of its slowest answer.
        uint64_t PathRoundTripUs = 0;
        // A request settled silent stays the caller's to give up (an answer
        // within its whole wait may still count); else it is given up then.
        bool KeepSilent = false;
    };

    THopAsker(TPathProbe& probe, uint32_t& nextProbe, const TRules& rules)
        : probe_(probe), nextProbe_(nextProbe), rules_(rules), hops_(static_cast<size_t>(std::max(rules.Last, 0)) + 1),
          ceiling_(rules.Last), most_(std::max(probe.MostInFlight(), 1)), quietSinceUs_(probe.NowUs())
    {
    }
    THopAsker(const THopAsker&) = delete;
    THopAsker& operator=(const THopAsker&) = delete;
    // The requests still in flight when the run is over are given up.
    ~THopAsker()
    {
        for (const auto& [probe, hop] : inFlight_)
            probe_.Forget(probe);
    }

    const THop& At(int hop) const { return hops_[static_cast<size_t>(hop)]; }
    // Hops past the first that answered otherwise than time exceeded are
    // not asked.
    int Ceiling() const { return ceiling_; }
    int Reach() const { return reach_; }
    uint64_t SlowestUs() const { return slowestUs_; }
    // Nothing is in flight and nothing more will be sent.
    bool Finished() const { return inFlight_.empty() && lastSent_ >= SendLimit(); }

    // Answers to requests no longer waited for (given up, or of an earlier
    // round), taken since the last call.
    std::vector<THopAnswer> TakeLate() { return std::exchange(late_, {}); }

    // Sends what may go, waits up to a frame for answers, and settles the
    // hops whose answer came or whose wait is over.
    void Step()
    {
        SendWhatMayGo();
        uint64_t now = probe_.NowUs();
        uint64_t next = NextEvent(now);
        uint64_t waitUs = next > now ? std::min(next - now, FrameUs) : 0;
        for (const THopAnswer& answer : probe_.Await(static_cast<int32_t>((waitUs + 999) / 1000)))
            Take(answer);
        SettleSilent(probe_.NowUs());
    }

private:
    // Gives up the requests whose wait is over at now, but only once what
    // has arrived is read: on a busy machine the program may be kept from
    // running past a deadline while the answer waits in the socket.
    void SettleSilent(uint64_t now)
    {
        std::vector<int> over;
        for (const auto& [probe, hop] : inFlight_)
            if (Deadline(hop) <= now)
                over.push_back(hop);
        if (over.empty())
            return;
        for (const THopAnswer& answer : probe_.Await(0))
            Take(answer);
        for (int hop : over)
            if (inFlight_.count(Hop(hop).Probe)) {
                Settle(hop, THopState::Silent, now);
                if (!rules_.KeepSilent)
                    probe_.Forget(Hop(hop).Probe);
            }
    }

    THop& Hop(int hop) { return hops_[static_cast<size_t>(hop)]; }

    int SendLimit() const
    {
        if (!rules_.Ramp || restSent_)
            return ceiling_;
        return std::min(ceiling_, reach_ + PathWaits::Ahead);
    }

    void SendWhatMayGo()
    {
        uint64_t now = probe_.NowUs();
        if (rules_.SendRestOnSilence && !restSent_ && lastSent_ > reach_ && now >= quietSinceUs_ + NearWaitUs(slowestUs_))
            restSent_ = true;
        while (lastSent_ < SendLimit() && static_cast<int>(inFlight_.size()) < most_) {
            int hop = ++lastSent_;
            THop& state = Hop(hop);
            state.Probe = nextProbe_++;
            state.SentUs = probe_.NowUs();
            state.State = THopState::InFlight;
            if (lastSent_ == 1)
                quietSinceUs_ = state.SentUs;
            if (probe_.Send(state.Probe, hop) == TSendEnd::Sent) {
                inFlight_[state.Probe] = hop;
                continue;
            }
            state.NoRoute = true;
            state.Answer.Probe = state.Probe;
            state.Answer.Kind = TReplyKind::ReplyUnreachable;
            state.Answer.AtUs = probe_.NowUs();
            Settle(hop, THopState::Answered, state.Answer.AtUs);
        }
    }

    // The latest time a request in flight may wait, or the time the rest
    // would be sent.
    uint64_t NextEvent(uint64_t now) const
    {
        uint64_t next = now + FrameUs;
        for (const auto& [probe, hop] : inFlight_)
            next = std::min(next, Deadline(hop));
        if (rules_.SendRestOnSilence && !restSent_ && lastSent_ > reach_)
            next = std::min(next, quietSinceUs_ + NearWaitUs(slowestUs_));
        return next;
    }

    uint64_t Deadline(int hop) const
    {
        const THop& state = At(hop);
        uint64_t wait = rules_.WaitUs;
        if (rules_.PathRoundTripUs)
            wait = std::min(wait, NearWaitUs(rules_.PathRoundTripUs));
        if (rules_.EndEarly) {
            uint64_t farther = 0;
            bool answered = false;
            for (int beyond = hop + 1; beyond <= lastSent_; ++beyond)
                if (At(beyond).State == THopState::Answered && !At(beyond).NoRoute) {
                    farther = std::max(farther, At(beyond).RoundTripUs());
                    answered = true;
                }
            if (answered)
                wait = std::min(wait, NearWaitUs(farther));
        }
        return state.SentUs + wait;
    }

    void Take(const THopAnswer& answer)
    {
        auto found = inFlight_.find(answer.Probe);
        if (found == inFlight_.end()) {
            late_.push_back(answer);
            return;
        }
        int hop = found->second;
        THop& state = Hop(hop);
        state.Answer = answer;
        Settle(hop, THopState::Answered, answer.AtUs);
        slowestUs_ = std::max(slowestUs_, state.RoundTripUs());
        quietSinceUs_ = std::max(quietSinceUs_, answer.AtUs);
        if (answer.Kind == TReplyKind::ReplyTtlExceeded)
            reach_ = std::max(reach_, hop);
    }

    void Settle(int hop, THopState how, uint64_t at)
    {
        THop& state = Hop(hop);
        inFlight_.erase(state.Probe);
        state.State = how;
        state.SettledUs = at;
        if (Ends(state) && rules_.Ramp && hop < ceiling_)
            LowerCeiling(hop);
    }

    // Requests past the ceiling have nothing left to tell: they are given up.
    void LowerCeiling(int hop)
    {
        ceiling_ = hop;
        for (auto request = inFlight_.begin(); request != inFlight_.end();)
            if (request->second > ceiling_) {
                probe_.Forget(request->first);
                request = inFlight_.erase(request);
            } else {
                ++request;
            }
    }

    TPathProbe& probe_;
    uint32_t& nextProbe_;
    TRules rules_;
    std::vector<THop> hops_;  // by hop number; 0 unused
    int ceiling_;
    int most_;
    int lastSent_ = 0;
    int reach_ = 0;  // the farthest hop that answered time exceeded
    bool restSent_ = false;
    uint64_t quietSinceUs_;  // the latest answer, or the first send
    uint64_t slowestUs_ = 0;
    std::map<uint32_t, int> inFlight_;  // request number → hop
    std::vector<THopAnswer> late_;
};

std::string AddressOf(const THop& hop, TFamily family)
{
    if (hop.State != THopState::Answered || hop.NoRoute)
        return NoAddressText(family);
    return AddressText(hop.Answer.Source);
}

// The target's refusal is the target's answer, its code beside it.
std::string StatusOf(const THop& hop, TFamily family)
{
    if (hop.State != THopState::Answered)
        return HopWord(TReplyKind::ReplyTimedOut);
    if (!hop.Answer.Refused || !Reached(hop.Answer))
        return HopWord(hop.Answer.Kind);
    std::string mark = UnreachableMark(family, hop.Answer.Code);
    return HopWord(TReplyKind::ReplyEcho) + (mark.empty() ? "" : " " + mark);
}

TResultLine LineOf(int number, const THop& hop, TFamily family)
{
    bool answered = hop.State == THopState::Answered;
    uint64_t elapsedUs = (answered ? hop.Answer.AtUs : hop.SettledUs) - hop.SentUs;
    return HopResult(number, AddressOf(hop, family), static_cast<uint32_t>(elapsedUs / 1000),
                     answered && !hop.NoRoute ? hop.Answer.Ttl : 0, StatusOf(hop, family).c_str(),
                     family == TFamily::V6);
}

TPathEnd EndOf(const THop& hop)
{
    if (hop.State == THopState::Silent)
        return TPathEnd::Silent;
    if (hop.NoRoute)
        return TPathEnd::NoRoute;
    return Reached(hop.Answer) ? TPathEnd::Target : TPathEnd::Unreachable;
}


void Count(THopStats& stats, const THopAnswer& answer, uint64_t roundTripUs)
{
    if (!stats.Answered) {
        stats.Answered = true;
        stats.Address = answer.Source;
    }
    if (answer.Refused && Reached(answer))
        stats.Mark = UnreachableMark(answer.Source.Family, answer.Code);
    stats.Add(roundTripUs);
}

// A report's requests given up before their whole wait (a later round gives
// up at the near wait of the path's round trip, so that silent hops cost
// little): an answer that still comes within the whole wait counts for its
// hop, as mtr counts it, however much slower the path has become. Past its
// whole wait, or at the report's end, a request is given up for good.
class TLateAnswers {
public:
    TLateAnswers(TPathProbe& probe, uint64_t waitUs) : probe_(probe), waitUs_(waitUs) {}
    TLateAnswers(const TLateAnswers&) = delete;
    TLateAnswers& operator=(const TLateAnswers&) = delete;
    ~TLateAnswers() { GiveUpAll(); }

    // Every request still waited for given up, its answer no longer counted.
    void GiveUpAll()
    {
        for (const auto& [probe, request] : waiting_)
            probe_.Forget(probe);
        waiting_.clear();
    }

    void Expect(const THop& hop, THopStats& stats) { waiting_[hop.Probe] = {&stats, hop.SentUs}; }

    // The answers that came, then the requests whose wait is over given up.
    void Take(const std::vector<THopAnswer>& answers)
    {
        CountAnswers(answers);
        uint64_t now = probe_.NowUs();
        for (auto request = waiting_.begin(); request != waiting_.end();)
            if (request->second.SentUs + waitUs_ < now) {
                probe_.Forget(request->first);
                request = waiting_.erase(request);
            } else {
                ++request;
            }
    }

    // When the last request of a hop that has answered before may still be
    // answered; 0 when none is waited for. A hop that never answered is a
    // silent router: its requests are not waited out.
    uint64_t LastDeadline() const
    {
        uint64_t last = 0;
        for (const auto& [probe, request] : waiting_)
            if (request.Stats->Answered)
                last = std::max(last, request.SentUs + waitUs_);
        return last;
    }

private:
    struct TRequest {
        THopStats* Stats;
        uint64_t SentUs;
    };

    void CountAnswers(const std::vector<THopAnswer>& answers)
    {
        for (const THopAnswer& answer : answers) {
            auto found = waiting_.find(answer.Probe);
            if (found == waiting_.end())
                continue;
            uint64_t roundTripUs = answer.AtUs - found->second.SentUs;
            if (roundTripUs <= waitUs_)
                Count(*found->second.Stats, answer, roundTripUs);
            waiting_.erase(found);
        }
    }

    TPathProbe& probe_;
    uint64_t waitUs_;
    std::map<uint32_t, TRequest> waiting_;
};

// Waits, with the pump running, until the probe's clock reads until: false
// when the host went away first. The answers that come meanwhile are late.
bool WaitUntil(TPathProbe& probe, uint64_t until, TPump& pump, TLateAnswers& late)
{
    for (uint64_t now = probe.NowUs(); now < until; now = probe.NowUs()) {
        late.Take(probe.Await(static_cast<int32_t>((std::min(until - now, FrameUs) + 999) / 1000)));
        pump.Pump();
        if (pump.Ending())
            return false;
    }
    return true;
}

// Waits for the answers still expected, up to the end of their wait: false
// when the host went away first.
bool AwaitLate(TPathProbe& probe, TPump& pump, TLateAnswers& late)
{
    for (uint64_t until; (until = late.LastDeadline()) > probe.NowUs();)
        if (!WaitUntil(probe, std::min(until, probe.NowUs() + FrameUs), pump, late))
            return false;
    return true;
}

// A hop's request of one round: an answer counts at once, a request given
// up may still be answered late.
void Record(THopStats& stats, const THop& hop, TLateAnswers& late)
{
    if (hop.State == THopState::Unsent)
        return;
    ++stats.Sent;
    if (hop.State == THopState::Silent)
        late.Expect(hop, stats);
    if (hop.State == THopState::Answered && !hop.NoRoute)
        Count(stats, hop.Answer, hop.RoundTripUs());
}

std::string Fixed(double value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*.1f", width, value);
    return text;
}

std::string Right(const std::string& text, size_t width)
{
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string Left(const std::string& text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

size_t AddressWidth(bool v6)
{
    return v6 ? 40 : 16;
}

} // namespace

TPathEnd TracePath(TPathProbe& probe, TFamily family, const TPathSettings& settings, TResultList& list, TPump& pump)
{
    list.Clear();
    list.Add(HeaderLine(TraceHeader(family == TFamily::V6)));
    const int last = std::max(settings.MaxHops - 1, 0);
    uint32_t nextProbe = 0;
    THopAsker::TRules rules;
    rules.Last = last;
    rules.WaitUs = static_cast<uint64_t>(std::max(settings.TimeoutMs, 0)) * 1000;
    rules.EndEarly = settings.KeepGoing;
    rules.SendRestOnSilence = settings.KeepGoing;
    THopAsker asker(probe, nextProbe, rules);
    for (int next = 1;;) {
        for (; next <= last && asker.At(next).Settled(); ++next) {
            const THop& hop = asker.At(next);
            list.Add(LineOf(next, hop, family));
            if (Ends(hop) || (hop.State == THopState::Silent && !settings.KeepGoing))
                return EndOf(hop);
        }
        if (next > last) {
            list.Add(HopResult(std::max(settings.MaxHops, 1), NoAddressText(family), 0, 0, MaxHopsWord,
                               family == TFamily::V6));
            return TPathEnd::MaxHops;
        }
        pump.Pump();
        if (pump.Ending())
            return TPathEnd::Stopped;
        asker.Step();
    }
}

double THopStats::LossPercent() const
{
    return Sent ? 100.0 * (Sent - Received) / Sent : 0;
}

double THopStats::AverageMs() const
{
    return Received ? SumUs / Received / 1000 : 0;
}

double THopStats::StDevMs() const
{
    if (Received < 2)
        return 0;
    double mean = SumUs / Received;
    double variance = (SumSquaresUs - Received * mean * mean) / (Received - 1);
    return variance > 0 ? std::sqrt(variance) / 1000 : 0;
}

void THopStats::Add(uint64_t roundTripUs)
{
    ++Received;
    LastUs = roundTripUs;
    BestUs = Received == 1 ? roundTripUs : std::min(BestUs, roundTripUs);
    WorstUs = std::max(WorstUs, roundTripUs);
    double value = static_cast<double>(roundTripUs);
    SumUs += value;
    SumSquaresUs += value * value;
}

struct TPathRounds::TState {
    TState(TPathProbe& probe, const TPathSettings& settings)
        : Probe(probe), Settings(settings), WaitUs(static_cast<uint64_t>(std::max(settings.TimeoutMs, 0)) * 1000),
          Late(probe, WaitUs)
    {
    }
    TPathProbe& Probe;
    TPathSettings Settings;
    uint64_t WaitUs;
    TLateAnswers Late;
    TPathReport Report;
    THopAsker::TRules Later;
    uint32_t NextProbe = 0;
    uint64_t RoundStartUs = 0;
    int Rounds = 0;

    bool Stopped()
    {
        Report.End = TPathEnd::Stopped;
        return false;
    }
};

TPathRounds::TPathRounds(TPathProbe& probe, const TPathSettings& settings)
    : state_(std::make_unique<TState>(probe, settings))
{
}

TPathRounds::~TPathRounds() = default;

// The first round finds where the path ends, past silent hops as a trace
// that keeps going does.
bool TPathRounds::First(TPump& pump)
{
    TState& state = *state_;
    TPathReport& report = state.Report;
    THopAsker::TRules discovery;
    discovery.Last = std::max(state.Settings.MaxHops - 1, 0);
    discovery.WaitUs = state.WaitUs;
    discovery.EndEarly = true;
    discovery.SendRestOnSilence = true;
    discovery.KeepSilent = true;
    state.RoundStartUs = state.Probe.NowUs();
    THopAsker first(state.Probe, state.NextProbe, discovery);
    bool finished = RunToEnd(first, pump);
    int end = first.Ceiling();
    if (finished && end <= discovery.Last && Ends(first.At(end))) {
        report.End = EndOf(first.At(end));
    } else {
        end = std::min(discovery.Last, first.Reach() + PathRounds::SilentTail);
        report.End = finished ? (end < discovery.Last ? TPathEnd::Silent : TPathEnd::MaxHops) : TPathEnd::Stopped;
        if (report.End == TPathEnd::Silent)
            report.SilentAfter = first.Reach();
    }
    report.Hops.resize(static_cast<size_t>(std::max(end, 0)));
    for (int hop = 1; hop <= end; ++hop) {
        report.Hops[static_cast<size_t>(hop - 1)].Hop = hop;
        Record(report.Hops[static_cast<size_t>(hop - 1)], first.At(hop), state.Late);
    }
    // Hops past the report's end have nothing left to tell.
    for (int hop = std::max(end, 0) + 1; hop <= discovery.Last; ++hop)
        if (first.At(hop).State == THopState::Silent)
            state.Probe.Forget(first.At(hop).Probe);
    state.Late.Take(first.TakeLate());
    state.Rounds = finished ? 1 : 0;
    state.Later.Last = end;
    state.Later.WaitUs = state.WaitUs;
    state.Later.EndEarly = true;
    state.Later.Ramp = false;
    state.Later.KeepSilent = true;
    state.Later.PathRoundTripUs = std::max<uint64_t>(first.SlowestUs(), 1);
    return finished;
}

bool TPathRounds::Next(TPump& pump)
{
    TState& state = *state_;
    TPathReport& report = state.Report;
    state.RoundStartUs = state.Probe.NowUs();
    THopAsker asker(state.Probe, state.NextProbe, state.Later);
    if (!RunToEnd(asker, pump))
        return state.Stopped();
    for (THopStats& hop : report.Hops)
        Record(hop, asker.At(hop.Hop), state.Late);
    state.Late.Take(asker.TakeLate());
    const int end = state.Later.Last;
    if (report.End != TPathEnd::Target && end >= 1 && asker.At(end).State == THopState::Answered &&
        Reached(asker.At(end).Answer))
        report.End = TPathEnd::Target;
    ++state.Rounds;
    return true;
}

bool TPathRounds::WaitUntil(uint64_t untilUs, TPump& pump)
{
    return ::WaitUntil(state_->Probe, untilUs, pump, state_->Late) || state_->Stopped();
}

bool TPathRounds::AwaitLate(TPump& pump)
{
    return ::AwaitLate(state_->Probe, pump, state_->Late) || state_->Stopped();
}

void TPathRounds::Restart()
{
    TState& state = *state_;
    state.Late.GiveUpAll();
    for (THopStats& hop : state.Report.Hops) {
        const int number = hop.Hop;
        hop = THopStats();
        hop.Hop = number;
    }
    state.Rounds = 0;
}

const TPathReport& TPathRounds::Report() const
{
    return state_->Report;
}

uint64_t TPathRounds::RoundStartUs() const
{
    return state_->RoundStartUs;
}

uint64_t TPathRounds::NowUs() const
{
    return state_->Probe.NowUs();
}

int TPathRounds::Rounds() const
{
    return state_->Rounds;
}

TPathReport ReportPath(TPathProbe& probe, const TPathSettings& settings, int rounds, TPump& pump)
{
    TPathRounds path(probe, settings);
    if (!path.First(pump))
        return path.Report();
    for (int round = 2; round <= rounds; ++round) {
        if (round > PathRounds::Burst && !path.WaitUntil(path.RoundStartUs() + PathRounds::IntervalUs, pump))
            return path.Report();
        if (!path.Next(pump))
            return path.Report();
    }
    path.AwaitLate(pump);
    return path.Report();
}

std::string ReportHeader(bool v6)
{
    return Right("Hop", 3) + "  " + Left("Address", AddressWidth(v6)) + Right("Loss%", 6) + Right("Sent", 6) +
           Right("Last", 8) + Right("Avg", 8) + Right("Best", 8) + Right("Worst", 8) + Right("StDev", 8);
}

std::vector<size_t> ReportColumnEnds(bool v6)
{
    std::vector<size_t> ends = {3, 5 + AddressWidth(v6)};
    for (size_t width : {6, 6, 8, 8, 8, 8, 8})
        ends.push_back(ends.back() + width);
    return ends;
}

std::string ReportLine(const THopStats& hop, bool v6)
{
    std::string address = hop.Answered ? AddressText(hop.Address) + (hop.Mark.empty() ? "" : " " + hop.Mark)
                                       : NeverAnswered;
    std::string line = Right(std::to_string(hop.Hop), 3) + "  " + Left(address, AddressWidth(v6)) +
                       Fixed(hop.LossPercent(), 5) + "%" + Right(std::to_string(hop.Sent), 6);
    if (!hop.Answered)
        return line;
    for (double ms : {hop.LastUs / 1000.0, hop.AverageMs(), hop.BestUs / 1000.0, hop.WorstUs / 1000.0, hop.StDevMs()})
        line += Fixed(ms, 8);
    return line;
}

std::vector<TResultLine> ReportLines(const TPathReport& report, bool v6)
{
    std::vector<TResultLine> lines = {HeaderLine(ReportHeader(v6))};
    for (const THopStats& hop : report.Hops) {
        TResultLine line;
        line.Text = ReportLine(hop, v6);
        TField::TValue none;
        auto ms = [&hop, &none](double value) { return hop.Answered ? TField::TValue{value} : none; };
        line.Record = {{ReportFields[0], int64_t{hop.Hop}},
                       {ReportFields[1], hop.Answered ? TField::TValue{AddressText(hop.Address)} : none},
                       {ReportFields[2], hop.LossPercent()},
                       {ReportFields[3], int64_t{hop.Sent}},
                       {ReportFields[4], ms(hop.LastUs / 1000.0)},
                       {ReportFields[5], ms(hop.AverageMs())},
                       {ReportFields[6], ms(hop.BestUs / 1000.0)},
                       {ReportFields[7], ms(hop.WorstUs / 1000.0)},
                       {ReportFields[8], ms(hop.StDevMs())}};
        lines.push_back(line);
    }
    return lines;
}
