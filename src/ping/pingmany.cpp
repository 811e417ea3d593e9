#include "pingmany.h"

#include <algorithm>
#include <cstdio>
#include <exception>

const std::vector<std::string> FleetFields = {"host",    "address", "family", "sent",   "received",
                                              "loss_percent", "min_ms", "avg_ms", "max_ms", "error"};

namespace {

const uint64_t FrameUs = 16000;
// A row fits a terminal of 80 columns.
const size_t HostWidth = 18;
const size_t NumberWidths[] = {5, 5, 7, 7, 7, 7, 7};

size_t AddressWidth(bool v6)
{
    return v6 ? 40 : 16;
}

std::string Right(const std::string& text, size_t width)
{
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string Left(const std::string& text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string Fixed(double value, size_t width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*.1f", static_cast<int>(width), value);
    return text;
}

std::string Ms(uint64_t us, size_t width)
{
    return Fixed(static_cast<double>(us) / 1000, width);
}

} // namespace

double TFleetHost::LossPercent() const
{
    const uint32_t settled = Sent - Waiting;
    return settled ? 100.0 * (settled - Received) / settled : 0;
}

double TFleetHost::AverageMs() const
{
    return Received ? SumUs / Received / 1000 : 0;
}

TPingFleet::TPingFleet(TEchoFleetProbe& probe, std::vector<TFleetHost> hosts, const TFleetSettings& settings)
    : probe_(probe), hosts_(std::move(hosts)), settings_(settings), dueUs_(hosts_.size(), probe.NowUs()),
      most_(std::max(probe.MostInFlight(), 1))
{
}

bool TPingFleet::Done(const TFleetHost& host) const
{
    return !host.Error.empty() || (settings_.Count > 0 && host.Sent >= static_cast<uint32_t>(settings_.Count));
}

bool TPingFleet::Finished() const
{
    return inFlight_.empty() && std::all_of(hosts_.begin(), hosts_.end(), [this](const TFleetHost& host) {
               return Done(host);
           });
}

void TPingFleet::Restart()
{
    for (TFleetHost& host : hosts_) {
        TFleetHost fresh;
        fresh.Host = host.Host;
        fresh.Address = host.Address;
        fresh.Error = host.Error;
        host = fresh;
    }
    for (const auto& [probe, request] : inFlight_)
        probe_.Forget(probe);
    inFlight_.clear();
}

// The hosts due go in order, a burst at a time with a gap after each.
void TPingFleet::SendDue(uint64_t now)
{
    if (now < fullUntilUs_)
        return;
    for (size_t index = 0; index < hosts_.size(); ++index) {
        TFleetHost& host = hosts_[index];
        if (Done(host) || dueUs_[index] > now || static_cast<int>(inFlight_.size()) >= most_)
            continue;
        if (burstSent_ >= FleetPace::Burst) {
            if (now < burstStartUs_ + FleetPace::GapUs)
                return;
            burstSent_ = 0;
        }
        if (burstSent_++ == 0)
            burstStartUs_ = now;
        uint32_t probe = nextProbe_++;
        TEchoSend end;
        try {
            end = probe_.Send(probe, host.Address, settings_.DataSize);
        } catch (const std::exception& error) {
            // Nothing sends to the host's family: the others go on.
            host.Error = error.what();
            continue;
        }
        // A system full of requests takes this one again at the next step,
        // after what has arrived is read.
        if (end == TEchoSend::Full) {
            fullUntilUs_ = now + FleetPace::FullWaitUs;
            return;
        }
        dueUs_[index] = std::max(dueUs_[index] + settings_.IntervalUs, now);
        ++host.Sent;
        if (end == TEchoSend::NoRoute) {
            host.LastStatus = IpStatus::DestNetUnreachable;
            continue;
        }
        inFlight_[probe] = {index, probe_.NowUs()};
        ++host.Waiting;
    }
}

void TPingFleet::Take(const TEchoAnswer& answer)
{
    auto found = inFlight_.find(answer.Probe);
    if (found == inFlight_.end())
        return;
    TFleetHost& host = hosts_[found->second.Host];
    host.LastStatus = answer.Status;
    --host.Waiting;
    if (answer.Status == IpStatus::Success) {
        uint64_t roundTripUs = answer.AtUs > found->second.SentUs ? answer.AtUs - found->second.SentUs : 0;
        ++host.Received;
        host.LastUs = roundTripUs;
        host.BestUs = host.Received == 1 ? roundTripUs : std::min(host.BestUs, roundTripUs);
        host.WorstUs = std::max(host.WorstUs, roundTripUs);
        host.SumUs += static_cast<double>(roundTripUs);
    }
    inFlight_.erase(found);
}

void TPingFleet::GiveUpOverdue(uint64_t now)
{
    for (auto request = inFlight_.begin(); request != inFlight_.end();) {
        if (request->second.SentUs + settings_.TimeoutUs > now) {
            ++request;
            continue;
        }
        hosts_[request->second.Host].LastStatus = IpStatus::ReqTimedOut;
        --hosts_[request->second.Host].Waiting;
        probe_.Forget(request->first);
        request = inFlight_.erase(request);
    }
}

uint64_t TPingFleet::NextEventUs(uint64_t now) const
{
    uint64_t next = now + FrameUs;
    for (size_t index = 0; index < hosts_.size() && !held_; ++index)
        if (!Done(hosts_[index]))
            next = std::min(next, std::max(dueUs_[index], fullUntilUs_));
    for (const auto& [probe, request] : inFlight_)
        next = std::min(next, request.SentUs + settings_.TimeoutUs);
    return next;
}

// A request overdue is given up only once what has arrived is read: a
// busy machine may keep the program from running while its answer waits.
void TPingFleet::Step()
{
    if (!held_)
        SendDue(probe_.NowUs());
    uint64_t now = probe_.NowUs();
    uint64_t next = NextEventUs(now);
    uint64_t waitUs = next > now ? next - now : 0;
    for (const TEchoAnswer& answer : probe_.Await(static_cast<int32_t>((waitUs + 999) / 1000)))
        Take(answer);
    for (const TEchoAnswer& answer : probe_.Await(0))
        Take(answer);
    GiveUpOverdue(probe_.NowUs());
}

std::vector<size_t> FleetColumnEnds(bool v6)
{
    std::vector<size_t> ends = {HostWidth, HostWidth + AddressWidth(v6)};
    for (size_t width : NumberWidths)
        ends.push_back(ends.back() + width);
    return ends;
}

std::string FleetHeader(bool v6)
{
    const char* titles[] = {"Sent", "Recv", "Loss%", "Min", "Avg", "Max", "Last"};
    std::string line = Left("Host", HostWidth) + Left("Address", AddressWidth(v6));
    for (size_t column = 0; column < 7; ++column)
        line += Right(titles[column], NumberWidths[column]);
    return line;
}

std::string FleetRow(const TFleetHost& host, bool v6)
{
    std::string line = Left(host.Host, HostWidth);
    if (!host.Error.empty())
        return line + host.Error;
    line += Left(AddressText(host.Address), AddressWidth(v6)) + Right(std::to_string(host.Sent), NumberWidths[0]) +
            Right(std::to_string(host.Received), NumberWidths[1]) + Fixed(host.LossPercent(), NumberWidths[2] - 1) + "%";
    if (host.Received == 0)
        return line;
    return line + Ms(host.BestUs, NumberWidths[3]) + Fixed(host.AverageMs(), NumberWidths[4]) +
           Ms(host.WorstUs, NumberWidths[5]) + Ms(host.LastUs, NumberWidths[6]);
}

std::vector<TResultLine> FleetLines(const std::vector<TFleetHost>& hosts, bool v6)
{
    std::vector<TResultLine> lines = {HeaderLine(FleetHeader(v6))};
    for (const TFleetHost& host : hosts) {
        TField::TValue none;
        const bool pinged = host.Error.empty(), answered = host.Received > 0;
        auto ms = [answered, &none](double value) { return answered ? TField::TValue{value} : none; };
        TResultLine line;
        line.Text = FleetRow(host, v6);
        line.Record = {{FleetFields[0], host.Host},
                       {FleetFields[1], pinged ? TField::TValue{AddressText(host.Address)} : none},
                       {FleetFields[2], pinged ? TField::TValue{std::string(host.Address.IsV6() ? "ipv6" : "ipv4")} : none},
                       {FleetFields[3], int64_t{host.Sent}},
                       {FleetFields[4], int64_t{host.Received}},
                       {FleetFields[5], pinged ? TField::TValue{host.LossPercent()} : none},
                       {FleetFields[6], ms(static_cast<double>(host.BestUs) / 1000)},
                       {FleetFields[7], ms(host.AverageMs())},
                       {FleetFields[8], ms(static_cast<double>(host.WorstUs) / 1000)},
                       {FleetFields[9], pinged ? none : TField::TValue{host.Error}}};
        lines.push_back(line);
    }
    return lines;
}
