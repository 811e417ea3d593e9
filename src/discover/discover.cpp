#include "discover.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <unordered_map>

#include "core/address.h"
#include "core/textrules.h"
#include "core/waits.h"

const std::vector<std::string> DiscoverFields = {"address",     "name",      "mac",          "vendor",
                                                 "seen_by",     "rtt_ms",    "name_source",  "mdns_name",
                                                 "netbios_name", "llmnr_name"};

namespace {

// The text's columns, a name last: names are the longest and least regular.
const char* const Titles[] = {"IP", "MAC", "Vendor", "Seen", "RTT", "Name"};
const char ColumnGap[] = "  ";
// Addresses asked between two looks at the answers: few enough that an
// answer is read, and its round trip taken, soon after it came; also the
// burst by which the asking may run ahead of its pace.
const size_t AsksPerStep = 8;
// How often a long sweep reads the neighbour table: the kernel may drop a
// device's entry a few seconds after it came, to make room for the
// entries the sweep keeps making.
const uint64_t TableEveryUs = 2000000;

struct TAsked {
    uint32_t Address;
    uint64_t AtUs;
};

// The run's state: the devices found; the addresses in flight in the order
// they were first asked, so that the first of them is the first due, with
// those to be asked again halfway through their wait; the asks that still
// hold room in the neighbour table; when the pace lets the next ask go.
class TDiscovery {
public:
    TDiscovery(TDeviceProbe& probe, uint32_t first, uint32_t last, uint64_t waitUs,
               const std::function<void(uint32_t)>& onFound, TDiscoverProgress& progress)
        : probe_(probe), onFound_(onFound), pace_(probe.Pace()), most_(static_cast<size_t>(std::max(probe.MostInFlight(), 1))),
          waitUs_(waitUs), next_(first), last_(last), first_(first), startUs_(probe.NowUs()), progress_(progress)
    {
    }

    bool Done() const { return inFlight_.empty() && next_ > last_; }

    // Asks what is due, as far as the pace lets it: an address to be asked
    // again before a new one, so that it is asked near halfway.
    void AskWhatIsDue()
    {
        for (size_t asked = 0; asked < AsksPerStep; ++asked) {
            uint64_t now = probe_.NowUs();
            DropAnsweredRetries();
            bool again = !retries_.empty() && now >= RetryDueUs();
            if ((!again && !CanAskNew()) || !PaceAllows(now))
                return;
            if (again) {
                probe_.Ask(retries_.front().Address, true);
                retries_.pop_front();
            } else {
                AskNew(now);
            }
            Spend(now);
        }
    }

    // Waits for answers until the next thing is due (not at all when an
    // ask may go now), a frame at most, then gives up every address that
    // is due.
    void WaitAFrame()
    {
        uint64_t now = probe_.NowUs();
        uint64_t due = NextDueUs(now);
        int32_t waitMs = static_cast<int32_t>(std::min<uint64_t>(FrameMs, (due - now + 999) / 1000));
        Take(probe_.Await(waitMs));
        now = probe_.NowUs();
        while (!inFlight_.empty() && now >= inFlight_.front().AtUs + waitUs_) {
            uint32_t address = inFlight_.front().Address;
            probe_.Forget(address);
            if (!retries_.empty() && retries_.front().Address == address)
                retries_.pop_front();
            askedAt_.erase(address);
            inFlight_.pop_front();
        }
        UpdateTimeLeft(now);
    }

    void Take(const std::vector<TSighting>& sightings)
    {
        for (const TSighting& seen : sightings) {
            bool shows = ShowsDevice(seen);
            // A group MAC (broadcast, multicast) is no device's: Windows'
            // table keeps entries of them, and an ARP packet may lie.
            if (seen.Address < first_ || seen.Address > last_ || (seen.HasMac && IsGroupMac(seen.Mac)) ||
                (!shows && !found_.count(seen.Address)))
                continue;
            bool isNew = !found_.count(seen.Address);
            TDevice& device = found_[seen.Address];
            device.Address = seen.Address;
            if (isNew && onFound_)
                onFound_(seen.Address);
            if (shows)
                device.SeenBy |= seen.By;
            if (seen.HasMac) {
                device.HasMac = true;
                device.Mac = seen.Mac;
            }
            // A round trip is an answer's to our request: an ARP packet may
            // be one the device broadcast by itself.
            auto asked = askedAt_.find(seen.Address);
            bool timed = seen.SentUs != 0 || asked != askedAt_.end();
            uint64_t sentUs = seen.SentUs != 0 ? seen.SentUs : timed ? asked->second : 0;
            bool answer = seen.By == SeenByEcho || seen.By == SeenByTcp;
            if (!device.Answered && answer && timed && seen.AtUs != 0 && seen.AtUs >= sentUs) {
                device.Answered = true;
                device.RttUs = seen.AtUs - sentUs;
            }
        }
        progress_.Found = found_.size();
    }

    std::vector<TDevice> Devices() const
    {
        std::vector<TDevice> devices;
        for (const auto& entry : found_)
            devices.push_back(entry.second);
        return devices;
    }

private:
    // A neighbour entry shows a device only when the device confirmed it
    // since the run began: an older one outlives a device that left (a
    // small table is never collected), and only gives a device that
    // answered its MAC.
    bool ShowsDevice(const TSighting& seen) const
    {
        if (seen.By == KnownMac)
            return false;
        return !seen.InTable || (seen.ConfirmedUs != 0 && seen.ConfirmedUs >= startUs_);
    }

    bool CanAskNew() const { return next_ <= last_ && inFlight_.size() < most_; }
    uint64_t RetryDueUs() const { return retries_.front().AtUs + waitUs_ / 2; }

    void DropAnsweredRetries()
    {
        while (!retries_.empty() && found_.count(retries_.front().Address))
            retries_.pop_front();
    }

    void AskNew(uint64_t now)
    {
        uint32_t address = static_cast<uint32_t>(next_++);
        probe_.Ask(address, false);
        inFlight_.push_back({address, now});
        if (pace_.AsksAgain)
            retries_.push_back({address, now});
        askedAt_[address] = now;
        ++progress_.Asked;
    }

    // The gap lets a burst of AsksPerStep run ahead of it, never more:
    // time spent waiting for room is no credit.
    bool PaceAllows(uint64_t now)
    {
        while (!holding_.empty() && now >= holding_.front() + pace_.HoldUs)
            holding_.pop_front();
        return (pace_.Room == 0 || holding_.size() < pace_.Room) && nextAskUs_ <= now + AsksPerStep * pace_.GapUs;
    }

    void Spend(uint64_t now)
    {
        nextAskUs_ = std::max(nextAskUs_, now) + pace_.GapUs;
        if (pace_.Room != 0)
            holding_.push_back(now);
    }

    // The first of: the pace letting an ask go, an address to be asked
    // again, one to be given up. Now when an ask may go now.
    uint64_t NextDueUs(uint64_t now)
    {
        DropAnsweredRetries();
        const uint64_t never = UINT64_MAX;
        uint64_t due = never;
        if (!inFlight_.empty())
            due = inFlight_.front().AtUs + waitUs_;
        if (!retries_.empty())
            due = std::min(due, RetryDueUs());
        bool waiting = CanAskNew() || (!retries_.empty() && now >= RetryDueUs());
        if (waiting) {
            uint64_t paced = nextAskUs_ > AsksPerStep * pace_.GapUs ? nextAskUs_ - AsksPerStep * pace_.GapUs : 0;
            if (pace_.Room != 0 && holding_.size() >= pace_.Room)
                paced = std::max(paced, holding_.front() + pace_.HoldUs);
            due = std::min(due, paced);
        }
        return std::max(due == never ? now : due, now);
    }

    // What is left takes as long per address as the asking so far took,
    // and the last address its wait.
    void UpdateTimeLeft(uint64_t now)
    {
        uint64_t all = last_ - first_ + 1, asked = progress_.Asked;
        if (asked == 0)
            return;
        uint64_t perAddress = (now - startUs_) / asked;
        uint64_t lastDue = inFlight_.empty() ? now : std::max(now, inFlight_.back().AtUs + waitUs_);
        uint64_t left = next_ > last_ ? lastDue - now : (all - asked) * perAddress + waitUs_;
        progress_.LeftMs = left / 1000;
    }

    TDeviceProbe& probe_;
    const std::function<void(uint32_t)>& onFound_;
    const TDevicePace pace_;
    const size_t most_;
    const uint64_t waitUs_;
    uint64_t next_;  // past the last address when all were asked, also at 255.255.255.255
    uint64_t last_;
    uint32_t first_;
    uint64_t startUs_;
    TDiscoverProgress& progress_;
    std::deque<TAsked> inFlight_;
    std::deque<TAsked> retries_;
    std::deque<uint64_t> holding_;
    uint64_t nextAskUs_ = 0;
    std::unordered_map<uint32_t, uint64_t> askedAt_;  // of the addresses in flight
    std::map<uint32_t, TDevice> found_;
};

std::string RttText(const TDevice& device)
{
    if (!device.Answered)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(device.RttUs) / 1000);
    return text;
}

TField::TValue TextOrNone(const std::string& text)
{
    return text.empty() ? TField::TValue{} : TField::TValue{text};
}

std::vector<std::string> Columns(const TDevice& device)
{
    return {Ipv4Text(device.Address), device.HasMac ? MacText(device.Mac) : "", device.Vendor,
            SeenByText(device.SeenBy), RttText(device), ShownName(device)};
}

// Characters, not bytes, of UTF-8 text: a vendor's name may have accents.
size_t Width(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

std::string JoinedColumns(const std::vector<std::string>& columns, const std::vector<size_t>& widths)
{
    std::string line;
    for (size_t i = 0; i < columns.size(); ++i) {
        line += columns[i];
        if (i + 1 < columns.size())
            line += std::string(widths[i] - Width(columns[i]), ' ') + ColumnGap;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

} // namespace

std::vector<TDevice> DiscoverDevices(TDeviceProbe& probe, uint32_t first, uint32_t last,
                                     const TDiscoverSettings& settings, TPump& pump, TDiscoverProgress& progress)
{
    const uint64_t waitUs = static_cast<uint64_t>(std::max(settings.WaitMs, 0)) * 1000;
    TDiscovery run(probe, first, last, waitUs, settings.OnFound, progress);
    uint64_t tableReadUs = probe.NowUs();
    while (!pump.Ending()) {
        run.AskWhatIsDue();
        if (run.Done())
            break;
        run.WaitAFrame();
        if (settings.OnStep)
            settings.OnStep();
        if (probe.NowUs() - tableReadUs >= TableEveryUs) {
            run.Take(probe.Neighbours());
            tableReadUs = probe.NowUs();
        }
        pump.Pump();
    }
    if (!pump.Ending())
        run.Take(probe.Neighbours());
    return run.Devices();
}

void TOwnNaming::Ask(uint32_t address)
{
    if (asked_.count(address))
        return;
    TAsked& asked = asked_[address];
    asked.AtUs = probe_.NowUs();
    Send(address, asked);
}

void TOwnNaming::Send(uint32_t address, TAsked& asked)
{
    asked.TriedUs = probe_.NowUs();
    asked.Unsent = !probe_.Ask(address);
}

bool TOwnNaming::Answered(const TAsked& asked) const
{
    return std::all_of(std::begin(asked.Names), std::end(asked.Names), [](const std::string& name) {
        return !name.empty();
    });
}

void TOwnNaming::Take(const std::vector<TOwnName>& names)
{
    for (const TOwnName& name : names) {
        auto asked = asked_.find(name.Address);
        if (asked != asked_.end())
            asked->second.Names[static_cast<size_t>(name.Way)] = name.Name;
    }
}

std::optional<uint64_t> TOwnNaming::AskWhatIsDue()
{
    const uint64_t now = probe_.NowUs(), frameUs = FrameMs * 1000;
    std::optional<uint64_t> due;
    for (auto& [address, asked] : asked_) {
        if (Answered(asked) || now >= asked.AtUs + waitUs_)
            continue;
        bool silent = std::all_of(std::begin(asked.Names), std::end(asked.Names), [](const std::string& name) {
            return name.empty();
        });
        bool again = !asked.AskedAgain && silent && now >= asked.AtUs + waitUs_ / 2;
        if ((asked.Unsent && now >= asked.TriedUs + frameUs) || again) {
            asked.AskedAgain = asked.AskedAgain || again;
            Send(address, asked);
        }
        uint64_t next = asked.Unsent ? asked.TriedUs + frameUs
                        : asked.AskedAgain || !silent ? asked.AtUs + waitUs_
                                                       : asked.AtUs + waitUs_ / 2;
        due = std::min(due.value_or(next), next);
    }
    return due;
}

void TOwnNaming::Step()
{
    uint64_t now = probe_.NowUs();
    if (steppedUs_ && now < *steppedUs_ + FrameMs * 1000)
        return;
    steppedUs_ = now;
    Take(probe_.Await(0));
    AskWhatIsDue();
}

void TOwnNaming::Gather(const std::vector<TDevice>& devices, TPump& pump)
{
    for (const TDevice& device : devices)
        Ask(device.Address);
    const uint64_t latest = probe_.NowUs() + gatherUs_;
    while (!pump.Ending()) {
        std::optional<uint64_t> due = AskWhatIsDue();
        uint64_t now = probe_.NowUs();
        if (!due || now >= latest)
            break;
        uint64_t waitUs = std::min(*due, latest) > now ? std::min(*due, latest) - now : 0;
        Take(probe_.Await(static_cast<int32_t>(std::min<uint64_t>(FrameMs, (waitUs + 999) / 1000))));
        pump.Pump();
    }
}

void TOwnNaming::Name(std::vector<TDevice>& devices) const
{
    for (TDevice& device : devices) {
        auto asked = asked_.find(device.Address);
        if (asked != asked_.end())
            std::copy(std::begin(asked->second.Names), std::end(asked->second.Names), std::begin(device.OwnNames));
    }
}

// A multicast DNS name says where it came from (".local"); a NetBIOS or
// LLMNR one is a bare word that could pass for a DNS name.
TShownName BestName(const TDevice& device)
{
    if (!device.Name.empty())
        return {device.Name, "dns"};
    for (TNameWay way : NameWays)
        if (!device.OwnNames[static_cast<size_t>(way)].empty())
            return {device.OwnNames[static_cast<size_t>(way)], NameWayText(way)};
    return {};
}

std::string ShownName(const TDevice& device)
{
    TShownName best = BestName(device);
    if (best.Source == "netbios")
        return best.Name + " (NetBIOS)";
    if (best.Source == "llmnr")
        return best.Name + " (LLMNR)";
    return best.Name;
}

std::string Ipv4Text(uint32_t address)
{
    return AddressToText(Ipv4Bytes(address));
}

std::string SeenByText(uint8_t seenBy)
{
    std::string text;
    const std::pair<uint8_t, const char*> ways[] = {{SeenByEcho, "echo"}, {SeenByTcp, "tcp"}, {SeenByArp, "arp"}};
    for (const auto& way : ways)
        if (seenBy & way.first)
            text += (text.empty() ? "" : ",") + std::string(way.second);
    return text;
}

std::vector<TResultLine> DeviceLines(const std::vector<TDevice>& devices)
{
    std::vector<std::vector<std::string>> rows = {std::vector<std::string>(std::begin(Titles), std::end(Titles))};
    for (const TDevice& device : devices)
        rows.push_back(Columns(device));
    std::vector<size_t> widths(std::size(Titles), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));

    std::vector<TResultLine> lines;
    TResultLine header;
    header.Kind = TLineKind::Header;
    header.Text = JoinedColumns(rows[0], widths);
    lines.push_back(header);
    for (size_t i = 0; i < devices.size(); ++i) {
        const TDevice& device = devices[i];
        TResultLine line;
        line.Text = JoinedColumns(rows[i + 1], widths);
        TField::TValue rtt;
        if (device.Answered)
            rtt = static_cast<double>(device.RttUs) / 1000;
        TShownName best = BestName(device);
        line.Record = {{DiscoverFields[0], Ipv4Text(device.Address)},
                       {DiscoverFields[1], best.Name},
                       {DiscoverFields[2], device.HasMac ? TField::TValue{MacText(device.Mac)} : TField::TValue{}},
                       {DiscoverFields[3], device.Vendor},
                       {DiscoverFields[4], SeenByText(device.SeenBy)},
                       {DiscoverFields[5], rtt},
                       {DiscoverFields[6], TextOrNone(best.Source)}};
        for (TNameWay way : NameWays)
            line.Record.push_back({DiscoverFields[7 + static_cast<size_t>(way)],
                                   TextOrNone(device.OwnNames[static_cast<size_t>(way)])});
        lines.push_back(line);
    }
    return lines;
}
