#include "support/fakes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

void TFakeWidget::SetText(const std::string& text)
{
    Text = text;
    Written.push_back(text);
}

void TFakeList::Clear()
{
    Lines.clear();
    Current = -1;
    ++Clears;
}

void TFakeList::Add(const TResultLine& line)
{
    Lines.push_back(line);
    if (line.Current)
        Current = static_cast<int>(Lines.size()) - 1;
}

std::vector<std::string> TFakeList::Texts() const
{
    std::vector<std::string> texts;
    for (const TResultLine& line : Lines)
        texts.push_back(line.Text);
    return texts;
}

void TFakePump::Pump()
{
    ++Pumps;
    if (Limit > 0 && Pumps > Limit) {
        Overran = Gone = true;
        return;
    }
    if (OnPump)
        OnPump();
}

// The answer is the one the maps give when the lookup begins, whenever it
// is released.
void TFakeResolver::Begin(std::unique_lock<std::mutex>& hold, const std::string& text)
{
    asked_.push_back(text);
    mostAtOnce_ = std::max(mostAtOnce_, ++busy_);
    changed_.notify_all();
    changed_.wait(hold, [&] { return held_.count(text) == 0; });
    auto delay = DelayMs.find(text);
    if (delay != DelayMs.end()) {
        hold.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
        hold.lock();
    }
    --busy_;
}

bool TFakeResolver::FirstAddress(const std::string& name, TAddressBytes& address)
{
    std::unique_lock<std::mutex> hold(lock_);
    auto found = Addresses.find(name);
    bool known = found != Addresses.end();
    if (known)
        address = found->second;
    Begin(hold, name);
    return known;
}

bool TFakeResolver::Address(const std::string& text, TFamilyChoice choice, TNetAddress& address)
{
    std::unique_lock<std::mutex> hold(lock_);
    std::vector<TNetAddress> found;
    TNetAddress literal;
    if (ParseAddressLiteral(text, literal))
        found.push_back(literal);
    if (Addresses.count(text))
        found.push_back(TNetAddress::V4(Addresses.at(text)));
    if (Addresses6.count(text))
        found.push_back(Addresses6.at(text));
    Begin(hold, text);
    for (TFamily family : {TFamily::V4, TFamily::V6})
        for (const TNetAddress& each : found)
            if (each.Family == family && (choice == TFamilyChoice::Either ||
                                          (choice == TFamilyChoice::V4) == (family == TFamily::V4))) {
                address = each;
                return true;
            }
    return false;
}

std::string TFakeResolver::HostName(const std::string& ipText)
{
    std::unique_lock<std::mutex> hold(lock_);
    auto found = Names.find(ipText);
    std::string name = found == Names.end() ? "" : found->second;
    Begin(hold, ipText);
    return name;
}

std::vector<std::string> TFakeResolver::Asked() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
}

void TFakeResolver::ClearAsked()
{
    std::lock_guard<std::mutex> hold(lock_);
    asked_.clear();
    mostAtOnce_ = 0;
}

void TFakeResolver::Hold(const std::set<std::string>& texts)
{
    std::lock_guard<std::mutex> hold(lock_);
    held_ = texts;
    changed_.notify_all();
}

void TFakeResolver::Release()
{
    std::lock_guard<std::mutex> hold(lock_);
    held_.clear();
    changed_.notify_all();
}

int TFakeResolver::MostAtOnce() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return mostAtOnce_;
}

void TFakeResolver::SetName(const std::string& ipText, const std::string& name)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (name.empty())
        Names.erase(ipText);
    else
        Names[ipText] = name;
}

void TFakeResolver::AwaitAsked(const std::string& text) const
{
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return std::find(asked_.begin(), asked_.end(), text) != asked_.end(); });
}

void TFakePingProbe::Prepare(TFamily family)
{
    if (family == TFamily::V6 && NoIcmp6)
        throw std::runtime_error("no ICMPv6 service");
}

TEchoReply TFakePingProbe::Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump&)
{
    Destinations.push_back(destination);
    Sizes.push_back(dataSize);
    Timeouts.push_back(timeoutMs);
    if (OnEcho)
        OnEcho(Destinations.size());
    return Reply;
}

void TFakeTraceProbe::Open(const std::string& target)
{
    if (RefuseToOpen)
        throw std::runtime_error("no socket library");
    ++Opens;
    Target = target;
}

TReplyStatus TFakeTraceProbe::Echo(int32_t ttl, int32_t timeoutMs, TPump&, uint32_t&)
{
    Ttls.push_back(ttl);
    Timeouts.push_back(timeoutMs);
    if (OnEcho)
        OnEcho(ttl);
    if (ttl == FailAtHop)
        throw std::runtime_error("probe failed");
    if (static_cast<size_t>(ttl) <= Replies.size())
        return Replies[static_cast<size_t>(ttl) - 1];
    return Answer(TReplyKind::ReplyTimedOut, "0.0.0.0", 0);
}

namespace {

const uint32_t Never = UINT32_MAX;

} // namespace

void TFakePortProbe::Close()
{
    ++Closes;
    InFlightAtClose = InFlight.size();
    InFlight.clear();
}

bool TFakePortProbe::Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce)
{
    Connects.push_back(port);
    ConnectedHosts.push_back(address);
    ConnectedAt[port] = Now;
    TagConnectedAt[tag] = Now;
    if (NoRoute) {
        endedAtOnce = TConnectEnd::NoRoute;
        return false;
    }
    auto answer = Answers.find(port);
    TFlight flight = {port, Never, OpenPorts.count(port) ? TConnectEnd::Open : TConnectEnd::Closed};
    if (Respond) {
        if (std::optional<TAnswer> response = Respond(address, port, Now))
            flight = {port, Now + response->AfterMs, response->End};
    } else if (answer != Answers.end()) {
        flight = {port, Now + answer->second.AfterMs, answer->second.End};
    } else if (OpenPorts.count(port) || !Silent) {
        flight.Due = Now;
    }
    InFlight[tag] = flight;
    MostInFlight = std::max(MostInFlight, InFlight.size());
    return true;
}

std::vector<TConnectResult> TFakePortProbe::Await(int32_t waitMs)
{
    if (OnAwait)
        OnAwait();
    uint32_t due = Never;
    for (const auto& [tag, flight] : InFlight)
        due = std::min(due, flight.Due);
    uint32_t until = Now + static_cast<uint32_t>(std::max(waitMs, 0));
    if (due > until) {
        Now = until;
        return {};
    }
    Now = std::max(Now, due);
    std::vector<TConnectResult> ended;
    for (auto at = InFlight.begin(); at != InFlight.end();) {
        if (at->second.Due > Now) {
            ++at;
            continue;
        }
        ended.push_back({at->second.Port, at->second.End, at->first});
        at = InFlight.erase(at);
    }
    return ended;
}

void TFakePortProbe::Abandon(uint64_t tag)
{
    auto found = InFlight.find(tag);
    if (found == InFlight.end())
        return;
    AbandonedAt[found->second.Port] = Now;
    TagAbandonedAt[tag] = Now;
    InFlight.erase(found);
}

std::string TFakePortProbe::ServiceName(int port)
{
    auto found = Services.find(port);
    return found == Services.end() ? "" : found->second;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TReplyStatus Answer(TReplyKind kind, const std::string& source, uint8_t ttl)
{
    TReplyStatus reply;
    reply.Status = kind;
    reply.SourceAddress = source;
    reply.ReplyTtl = ttl;
    return reply;
}

void TFakePathProbe::Open(const TNetAddress& target, int32_t longestWaitMs)
{
    LongestWaitMs = longestWaitMs;
    if (RefuseToOpen)
        throw std::runtime_error("no ICMP socket");
    Target = target;
    ++Opens;
}

TSendEnd TFakePathProbe::Send(uint32_t probe, int ttl)
{
    if (MostHeld && Held.size() >= MostHeld)
        throw std::system_error(EMFILE, std::generic_category(), "no TCP socket");
    Sent.push_back({probe, ttl, Now});
    int nth = ++SentTo[ttl];
    if (NoRoute)
        return TSendEnd::NoRoute;
    Held.insert(probe);
    auto hop = Hops.find(ttl);
    if (hop == Hops.end() || (Drops && Drops(ttl, nth)))
        return TSendEnd::Sent;
    THopAnswer answer;
    answer.Probe = probe;
    answer.Kind = hop->second.Kind;
    ParseAddressLiteral(hop->second.Source, answer.Source);
    answer.Ttl = hop->second.Ttl;
    answer.Code = hop->second.Code;
    answer.Refused = hop->second.Refused;
    answer.AtUs = Now + hop->second.AfterUs;
    for (int copies = Twice ? 2 : 1; copies > 0; --copies)
        due_.emplace(answer.AtUs, answer);
    return TSendEnd::Sent;
}

// A forgotten request's answer never comes.
void TFakePathProbe::Forget(uint32_t probe)
{
    Forgotten.push_back({probe, Now});
    Held.erase(probe);
    for (auto due = due_.begin(); due != due_.end();)
        due = due->second.Probe == probe ? due_.erase(due) : std::next(due);
}

std::vector<THopAnswer> TFakePathProbe::Await(int32_t waitMs)
{
    if (StallUs && (due_.empty() || due_.begin()->first > Now)) {
        Now += std::exchange(StallUs, 0);
        return {};
    }
    uint64_t until = Now + static_cast<uint64_t>(std::max(waitMs, 0)) * 1000;
    Now = due_.empty() || due_.begin()->first > until ? until : std::max(Now, due_.begin()->first);
    if (OnAwait)
        OnAwait();
    std::vector<THopAnswer> answers;
    while (!due_.empty() && due_.begin()->first <= Now) {
        answers.push_back(due_.begin()->second);
        Held.erase(answers.back().Probe);
        due_.erase(due_.begin());
    }
    return answers;
}

void TFakeDeviceProbe::Open(uint32_t first, uint32_t last, int32_t waitMs)
{
    WaitMs = waitMs;
    if (RefuseToOpen)
        throw std::runtime_error("no socket may be had");
    First = first;
    Last = last;
    ++Opens;
}

void TFakeDeviceProbe::Ask(uint32_t address, bool again)
{
    Asked.push_back({address, Now, again});
    auto answers = Answers.find(address);
    if (answers == Answers.end() || (!again && DropsFirst.count(address)))
        return;
    for (const TAnswer& answer : answers->second) {
        TSighting seen;
        seen.Address = address;
        seen.By = answer.By;
        seen.AtUs = Now + answer.AfterUs;
        seen.HasMac = answer.By == SeenByArp;
        seen.Mac = answer.Mac;
        due_.emplace(seen.AtUs, seen);
    }
}

std::vector<TSighting> TFakeDeviceProbe::Await(int32_t waitMs)
{
    uint64_t until = Now + static_cast<uint64_t>(std::max(waitMs, 0)) * 1000;
    Now = due_.empty() || due_.begin()->first > until ? until : std::max(Now, due_.begin()->first);
    if (OnAwait)
        OnAwait();
    std::vector<TSighting> seen;
    while (!due_.empty() && due_.begin()->first <= Now) {
        seen.push_back(due_.begin()->second);
        if (Stamp)
            Stamp(seen.back());
        due_.erase(due_.begin());
    }
    return seen;
}

std::vector<TSighting> TFakeDeviceProbe::Neighbours()
{
    ++NeighbourReads;
    return Table;
}

void TFakeNameProbe::Open()
{
    if (RefuseToOpen)
        throw std::runtime_error("no UDP socket may be had");
    ++Opens;
}

bool TFakeNameProbe::Ask(uint32_t address)
{
    if (FailSends > 0) {
        --FailSends;
        return false;
    }
    bool first = std::count(Asked.begin(), Asked.end(), address) == 0;
    Asked.push_back(address);
    auto answers = Answers.find(address);
    if (answers == Answers.end() || (first && DropsFirst.count(address)))
        return true;
    for (const TAnswer& answer : answers->second)
        due_.emplace(*Clock + answer.AfterUs, TOwnName{address, answer.Way, answer.Name});
    return true;
}

std::vector<TOwnName> TFakeNameProbe::Await(int32_t waitMs)
{
    uint64_t& now = *Clock;
    uint64_t until = now + static_cast<uint64_t>(std::max(waitMs, 0)) * 1000;
    now = due_.empty() || due_.begin()->first > until ? until : std::max(now, due_.begin()->first);
    std::vector<TOwnName> names;
    while (!due_.empty() && due_.begin()->first <= now) {
        if (names.size() < Holds)
            names.push_back(due_.begin()->second);
        due_.erase(due_.begin());
    }
    return names;
}

TEchoSend TFakeEchoFleetProbe::Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize)
{
    if (RefuseV6 && target.IsV6())
        throw std::runtime_error("no ICMPv6 socket");
    if (FullSends > 0) {
        --FullSends;
        return TEchoSend::Full;
    }
    std::string host = AddressText(target);
    Sent.push_back({probe, host, Now, dataSize});
    int nth = ++SentTo[host];
    auto answers = Hosts.find(host);
    if (answers == Hosts.end() || (Drops && Drops(host, nth)))
        return TEchoSend::Sent;
    TEchoAnswer answer;
    answer.Probe = probe;
    answer.Status = answers->second.Status;
    answer.AtUs = Now + answers->second.AfterUs;
    due_.emplace(answer.AtUs, answer);
    return TEchoSend::Sent;
}

std::vector<TEchoAnswer> TFakeEchoFleetProbe::Await(int32_t waitMs)
{
    uint64_t until = Now + static_cast<uint64_t>(std::max(waitMs, 0)) * 1000;
    Now = due_.empty() || due_.begin()->first > until ? until : std::max(Now, due_.begin()->first);
    if (OnAwait)
        OnAwait();
    std::vector<TEchoAnswer> answers;
    while (!due_.empty() && due_.begin()->first <= Now) {
        answers.push_back(due_.begin()->second);
        due_.erase(due_.begin());
    }
    return answers;
}

int TFakeLiveTerminal::Key()
{
    if (Keys.empty())
        return -1;
    int key = static_cast<unsigned char>(Keys[0]);
    Keys.erase(0, 1);
    return key;
}

size_t TFakeLiveTerminal::Draw(const std::vector<std::string>& before, const std::vector<std::string>& after, bool whole)
{
    std::string text = whole ? WholeFrameText(after) : RedrawText(before, after);
    Screen.Write(text);
    Writes.push_back(text);
    return text.size();
}
