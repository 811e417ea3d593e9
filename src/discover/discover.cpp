#include "discover.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <unordered_map>

#include "core/address.h"
#include "core/textrules.h"
#include "core/waits.h"

const std::vector<std::string> DiscoverFields = {"address", "name", "mac", "vendor", "seen_by", "rtt_ms"};

namespace {

// The text's columns, a name last: names are the longest and least regular.
const char* const Titles[] = {"IP", "MAC", "Vendor", "Seen", "RTT", "Name"};
const char ColumnGap[] = "  ";
// Addresses asked between two looks at the answers: few enough that an
// answer is read, and its round trip taken, soon after it came.
const size_t AsksPerStep = 8;

struct TAsked {
    uint32_t Address;
    uint64_t AtUs;
};

// The run's state: the devices found, and the addresses still in flight in
// the order they were asked, so that the first of them is the first due.
class TDiscovery {
public:
    TDiscovery(TDeviceProbe& probe, uint32_t first, uint32_t last, TDiscoverProgress& progress)
        : probe_(probe), next_(first), last_(last), first_(first), progress_(progress)
    {
    }

    void AskSome(size_t most)
    {
        for (size_t asked = 0; asked < AsksPerStep && CanAsk(most); ++asked) {
            uint32_t address = static_cast<uint32_t>(next_++);
            uint64_t now = probe_.NowUs();
            probe_.Ask(address);
            inFlight_.push_back({address, now});
            askedAt_[address] = now;
            ++progress_.Asked;
        }
    }

    bool CanAsk(size_t most) const { return next_ <= last_ && inFlight_.size() < most; }
    bool Done() const { return inFlight_.empty() && next_ > last_; }

    // Waits for answers until the first address in flight is due, a frame
    // at a time (not at all while there is more to ask), then gives up
    // every address that is due.
    void WaitAFrame(uint64_t waitUs, bool moreToAsk)
    {
        uint64_t now = probe_.NowUs();
        int32_t waitMs = 0;
        if (!moreToAsk && !inFlight_.empty() && now < inFlight_.front().AtUs + waitUs)
            waitMs = static_cast<int32_t>(std::min<uint64_t>(FrameMs, (inFlight_.front().AtUs + waitUs - now + 999) / 1000));
        Take(probe_.Await(waitMs));
        now = probe_.NowUs();
        while (!inFlight_.empty() && now >= inFlight_.front().AtUs + waitUs) {
            probe_.Forget(inFlight_.front().Address);
            inFlight_.pop_front();
        }
    }

    void Take(const std::vector<TSighting>& sightings)
    {
        for (const TSighting& seen : sightings) {
            if (seen.Address < first_ || seen.Address > last_ || (seen.By == KnownMac && !found_.count(seen.Address)))
                continue;
            TDevice& device = found_[seen.Address];
            device.Address = seen.Address;
            device.SeenBy |= seen.By;
            if (seen.HasMac) {
                device.HasMac = true;
                device.Mac = seen.Mac;
            }
            // A round trip is an answer's to our request: an ARP packet may
            // be one the device broadcast by itself.
            auto asked = askedAt_.find(seen.Address);
            bool answer = seen.By == SeenByEcho || seen.By == SeenByTcp;
            if (!device.Answered && answer && seen.AtUs != 0 && asked != askedAt_.end() && seen.AtUs >= asked->second) {
                device.Answered = true;
                device.RttUs = seen.AtUs - asked->second;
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
    TDeviceProbe& probe_;
    uint64_t next_;  // past the last address when all were asked, also at 255.255.255.255
    uint64_t last_;
    uint32_t first_;
    TDiscoverProgress& progress_;
    std::deque<TAsked> inFlight_;
    std::unordered_map<uint32_t, uint64_t> askedAt_;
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

std::vector<std::string> Columns(const TDevice& device)
{
    return {Ipv4Text(device.Address), device.HasMac ? MacText(device.Mac) : "", device.Vendor,
            SeenByText(device.SeenBy), RttText(device), device.Name};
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
    TDiscovery run(probe, first, last, progress);
    const uint64_t waitUs = static_cast<uint64_t>(std::max(settings.WaitMs, 0)) * 1000;
    const size_t most = static_cast<size_t>(std::max(probe.MostInFlight(), 1));
    while (!pump.Ending()) {
        run.AskSome(most);
        if (run.Done())
            break;
        run.WaitAFrame(waitUs, run.CanAsk(most));
        pump.Pump();
    }
    if (!pump.Ending())
        run.Take(probe.Neighbours());
    return run.Devices();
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
        line.Record = {{DiscoverFields[0], Ipv4Text(device.Address)},
                       {DiscoverFields[1], device.Name},
                       {DiscoverFields[2], device.HasMac ? TField::TValue{MacText(device.Mac)} : TField::TValue{}},
                       {DiscoverFields[3], device.Vendor},
                       {DiscoverFields[4], SeenByText(device.SeenBy)},
                       {DiscoverFields[5], rtt}};
        lines.push_back(line);
    }
    return lines;
}
