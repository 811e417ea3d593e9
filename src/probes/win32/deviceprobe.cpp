// select's sets are filled a slice at a time; this comes before any Winsock
// header.
#define FD_SETSIZE 512

#include "deviceprobe.h"

// The neighbour table's types come with the IPv6 definitions (ws2ipdef.h).
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <cstring>

#include "clock.h"
#include "core/address.h"
#include "core/echoreply.h"
#include "icmpservice.h"
#include "neighbourtable.h"
#include "synretries.h"
#include "probes/echo.h"

namespace {

const size_t DataSize = 32;
const char DataByte = 0x45;
const int MostAddresses = 256;
// A frame every half millisecond at most, as on Linux.
const uint64_t GapUs = 500;
// How long past its own timeout the service may take to end a request.
const DWORD CompletionGrace = 1000;
const size_t MacLength = 6;

bool Completed(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

IPAddr NetworkOrder(uint32_t address)
{
    return htonl(address);
}

// A completed connect or a refusal: something answered at the address.
bool ShowsDevice(const TWin32Calls& calls, SOCKET s)
{
    int error = 1;
    int length = sizeof error;
    calls.GetSocketOption(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0 || error == WSAECONNREFUSED;
}

bool HoldsMac(NL_NEIGHBOR_STATE state)
{
    return state == NlnsReachable || state == NlnsStale || state == NlnsDelay || state == NlnsProbe ||
           state == NlnsPermanent;
}

// No device's address: Wine lists Linux's incomplete entries, which hold
// none, as stale ones with this.
bool IsNoMac(const UCHAR* mac)
{
    return std::all_of(mac, mac + MacLength, [](UCHAR byte) { return byte == 0; });
}

struct TEntry {
    uint32_t Address = 0;
    TMac Mac = {};
    bool Permanent = false;
};

// "GetIpNetTable2 function": the IPv4 neighbours of first to last with their
// state. "NL_NEIGHBOR_STATE enumeration": an entry confirmed lately
// (NlnsReachable), or not lately but not since doubted (stale, delay, probe:
// what a LAN's table mostly holds), or set by hand (permanent), holds the
// device's MAC; unreachable and incomplete entries hold none worth listing.
std::vector<TEntry> EntriesWithMac(uint32_t first, uint32_t last)
{
    std::vector<TEntry> entries;
    MIB_IPNET_TABLE2* table = nullptr;
    if (GetIpNetTable2(AF_INET, &table) != NO_ERROR)
        return entries;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        TEntry entry;
        entry.Address = ntohl(row.Address.Ipv4.sin_addr.s_addr);
        if (!HoldsMac(row.State) || row.PhysicalAddressLength != MacLength || IsNoMac(row.PhysicalAddress) ||
            entry.Address < first || entry.Address > last)
            continue;
        std::memcpy(entry.Mac.data(), row.PhysicalAddress, MacLength);
        entry.Permanent = row.State == NlnsPermanent;
        entries.push_back(entry);
    }
    FreeMibTable(table);
    return entries;
}

} // namespace

TWinDeviceProbe::TEcho::~TEcho()
{
    if (Event)
        CloseHandle(Event);
}

void TWinDeviceProbe::Open(uint32_t first, uint32_t last, int32_t waitMs)
{
    Close();
    sockets_.emplace(MAKEWORD(2, 0));
    service_ = IcmpCreateFile();
    askRetransmissions_ = true;
    first_ = first;
    last_ = last;
    waitMs_ = static_cast<uint32_t>(std::max(waitMs, 1));
    resolvedAtOpen_.clear();
    for (const TEntry& entry : EntriesWithMac(first, last))
        resolvedAtOpen_.insert(entry.Address);
}

// Requests given up early are let end at their own timeout before the
// service's handle is closed (see the trace's probe: Wine's service hangs
// for the next process otherwise), but no longer than the program's own
// deadline: "Icmp6SendEcho2 function" says the service does not use the
// timeout when an event is given. Each running request's event and buffer
// live until the handle is closed.
void TWinDeviceProbe::Close()
{
    const DWORD until = GetTickCount() + waitMs_ + CompletionGrace;
    for (const auto* requests : {&echoes_, &givenUp_})
        for (const auto& echo : *requests) {
            DWORD now = GetTickCount();
            WaitForSingleObject(echo->Event, static_cast<LONG>(until - now) > 0 ? until - now : 0);
        }
    if (service_ != INVALID_HANDLE_VALUE)
        calls_.CloseService(service_);
    service_ = INVALID_HANDLE_VALUE;
    echoes_.clear();
    givenUp_.clear();
    for (const auto& connect : connects_)
        CloseAtOnce(connect.first);
    connects_.clear();
    atOnce_.clear();
    sockets_.reset();
}

int TWinDeviceProbe::MostInFlight()
{
    return MostAddresses;
}

TDevicePace TWinDeviceProbe::Pace()
{
    TDevicePace pace;
    pace.Room = NeighbourRoom;
    pace.HoldUs = NeighbourHoldUs;
    pace.GapUs = GapUs;
    return pace;
}

void TWinDeviceProbe::SendEcho(uint32_t address)
{
    if (service_ == INVALID_HANDLE_VALUE)
        return;
    auto echo = std::make_unique<TEcho>();
    echo->Address = address;
    echo->Event = calls_.NewEvent(nullptr, TRUE, FALSE, nullptr);
    // Without an event the service answers synchronously, blocking for the
    // whole wait: no echo request then.
    if (!echo->Event)
        return;
    std::vector<char> data(DataSize, DataByte);
    echo->Reply.assign(ServiceReplySize(data.size()), 0);
    reinterpret_cast<ICMP_ECHO_REPLY*>(echo->Reply.data())->Status = IP_GENERAL_FAILURE;
    IP_OPTION_INFORMATION options;
    std::memset(&options, 0, sizeof options);
    options.Ttl = 64;
    echo->SentUs = NowUs();
    DWORD answers = calls_.SendEcho(service_, echo->Event, nullptr, nullptr, NetworkOrder(address), data.data(),
                                  static_cast<WORD>(data.size()), &options, echo->Reply.data(),
                                  static_cast<DWORD>(echo->Reply.size()), waitMs_);
    if (answers != 0 || GetLastError() == ERROR_IO_PENDING)
        echoes_.push_back(std::move(echo));
}

void TWinDeviceProbe::Connect(uint32_t address, int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return;
    // A socket left blocking would block for the whole SYN timeout.
    u_long nonBlocking = 1;
    if (calls_.IoctlSocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return;
    }
    if (askRetransmissions_)
        askRetransmissions_ = NoSynRetransmissions(calls_, s);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = NetworkOrder(address);
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ||
        WSAGetLastError() == WSAECONNREFUSED) {
        TSighting seen;
        seen.Address = address;
        seen.By = SeenByTcp;
        seen.AtUs = NowUs();
        atOnce_.push_back(seen);
        CloseAtOnce(s);
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        connects_[s] = address;
    } else {
        closesocket(s);
    }
}

// The system resolves the address and asks again by itself.
void TWinDeviceProbe::Ask(uint32_t address, bool again)
{
    if (again)
        return;
    SendEcho(address);
    for (int port : DevicePorts)
        Connect(address, port);
}

// "IcmpParseReplies function" reads a completed buffer; the record's round
// trip, the service's own, times the answer.
void TWinDeviceProbe::TakeEchoes(std::vector<TSighting>& seen)
{
    for (auto echo = echoes_.begin(); echo != echoes_.end();) {
        if (!Completed((*echo)->Event)) {
            ++echo;
            continue;
        }
        std::vector<char>& reply = (*echo)->Reply;
        TEchoRecord record;
        if (IcmpParseReplies(reply.data(), static_cast<DWORD>(reply.size())) != 0 &&
            ReadEchoRecord(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), record) &&
            record.Status == IpStatus::Success && Ipv4Number(record.Address) == (*echo)->Address) {
            TSighting answer;
            answer.Address = (*echo)->Address;
            answer.By = SeenByEcho;
            answer.AtUs = (*echo)->SentUs + uint64_t{record.RoundTripTime} * 1000;
            seen.push_back(answer);
        }
        echo = echoes_.erase(echo);
    }
}

// A failed connect shows in the exception set, a completed one in the write
// set ("WSAPoll function": no failed connects before Windows 10 2004); the
// sockets are looked at FD_SETSIZE at a time.
void TWinDeviceProbe::TakeConnects(std::vector<TSighting>& seen, int32_t waitMs)
{
    std::vector<SOCKET> all;
    for (const auto& connect : connects_)
        all.push_back(connect.first);
    for (size_t from = 0; from < all.size(); from += FD_SETSIZE) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        size_t to = std::min(all.size(), from + FD_SETSIZE);
        for (size_t i = from; i < to; ++i) {
            FD_SET(all[i], &writable);
            FD_SET(all[i], &failed);
        }
        timeval wait = SelectTimeout(from == 0 ? waitMs : 0);
        if (select(0, nullptr, &writable, &failed, &wait) <= 0)
            continue;
        for (size_t i = from; i < to; ++i) {
            SOCKET s = all[i];
            if (!FD_ISSET(s, &writable) && !FD_ISSET(s, &failed))
                continue;
            if (ShowsDevice(calls_, s)) {
                TSighting answer;
                answer.Address = connects_[s];
                answer.By = SeenByTcp;
                answer.AtUs = NowUs();
                seen.push_back(answer);
            }
            CloseAtOnce(s);
            connects_.erase(s);
        }
    }
}

// Until something has come or the wait is over, a frame at most at a time:
// on the connects when there are any, else on the newest echo requests.
std::vector<TSighting> TWinDeviceProbe::Await(int32_t waitMs)
{
    ReleaseEndedRequests();
    std::vector<TSighting> seen;
    seen.swap(atOnce_);
    const uint64_t until = NowUs() + static_cast<uint64_t>(std::max(waitMs, 0)) * 1000;
    for (;;) {
        TakeEchoes(seen);
        uint64_t now = NowUs();
        int32_t slice = now >= until || !seen.empty()
                            ? 0
                            : static_cast<int32_t>(std::min<uint64_t>(FrameMs, (until - now + 999) / 1000));
        TakeConnects(seen, connects_.empty() ? 0 : slice);
        if (!seen.empty() || slice == 0)
            return seen;
        if (connects_.empty())
            WaitForNewest(calls_, echoes_, slice);
    }
}

// A given-up request the service has ended is done with its buffer and
// event: a sweep of thousands of addresses keeps only those still running.
void TWinDeviceProbe::ReleaseEndedRequests()
{
    givenUp_.erase(std::remove_if(givenUp_.begin(), givenUp_.end(),
                                  [](const std::unique_ptr<TEcho>& echo) { return Completed(echo->Event); }),
                   givenUp_.end());
}

// The run's own deadline gives the address up: its echo request is no
// longer looked at, and keeps its event and buffer until the handle closes.
void TWinDeviceProbe::Forget(uint32_t address)
{
    CloseConnectsTo(connects_, address, CloseAtOnce);
    for (auto echo = echoes_.begin(); echo != echoes_.end();) {
        if ((*echo)->Address != address) {
            ++echo;
            continue;
        }
        givenUp_.push_back(std::move(*echo));
        echo = echoes_.erase(echo);
    }
}

// Each entry that holds a MAC. The table does not say when an entry was
// confirmed ("MIB_IPNET_ROW2 structure": ReachabilityTime is how long a
// neighbour is assumed reachable after a confirmation; Wine leaves it 0 and
// shows every entry that holds a MAC as reachable): an entry that held none
// when the run began was resolved during it, by now at the latest; one that
// did may be a device that left. Permanent entries are set by hand (the
// system's own for broadcast and multicast among them), never confirmed.
std::vector<TSighting> TWinDeviceProbe::Neighbours()
{
    std::vector<TSighting> seen;
    const uint64_t now = NowUs();
    for (const TEntry& entry : EntriesWithMac(first_, last_)) {
        bool resolvedSince = !entry.Permanent && !resolvedAtOpen_.count(entry.Address);
        seen.push_back(TableSighting(entry.Address, entry.Mac, resolvedSince ? now : 0));
    }
    return seen;
}

uint64_t TWinDeviceProbe::NowUs()
{
    return CounterMicroseconds();
}
