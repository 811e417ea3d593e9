#include "tcppathprobe.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <stdexcept>

#include "clock.h"
#include "core/icmp.h"
#include "probes/hops.h"
#include "probes/sockaddress.h"

namespace {

// select's sets hold 64 sockets by default: the raw socket and 63 connects.
const int MostRequests = FD_SETSIZE - 1;
const size_t DatagramSize = 65536;
const uint8_t Icmp4TimeExceeded = 11, Icmp6TimeExceeded = 3;

socklen_t LengthOf(const sockaddr_storage& address)
{
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// The local address a datagram socket connected to the target would send
// from, without its port: a raw socket is bound to it to receive
// ("SOCK_RAW": a raw socket that is not bound receives nothing on
// Windows), and each connect to a port of its own there.
bool SourceFor(const TNetAddress& target, sockaddr_storage& local)
{
    SOCKET probe = socket(target.IsV6() ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET)
        return false;
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(target, 9, to);
    int localLength = sizeof local;
    bool found = connect(probe, reinterpret_cast<sockaddr*>(&to), length) == 0 &&
                 getsockname(probe, reinterpret_cast<sockaddr*>(&local), &localLength) == 0;
    closesocket(probe);
    if (local.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(local).sin6_port = 0;
    else
        reinterpret_cast<sockaddr_in&>(local).sin_port = 0;
    return found;
}

} // namespace

void TWinTcpPathProbe::Open(const TNetAddress& target, int32_t)
{
    Close();
    winsock_.emplace(MAKEWORD(2, 2));
    target_ = target;
    const bool v6 = target.IsV6();
    if (!SourceFor(target, local_))
        throw std::runtime_error("no route to the host");
    raw_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_RAW, v6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
    u_long nonBlocking = 1;
    if (raw_ == INVALID_SOCKET || bind(raw_, reinterpret_cast<sockaddr*>(&local_), LengthOf(local_)) != 0 ||
        ioctlsocket(raw_, FIONBIO, &nonBlocking) != 0) {
        Close();
        throw std::runtime_error("--tcp needs an administrator on Windows: the routers' answers are read on a raw "
                                 "ICMP socket");
    }
}

void TWinTcpPathProbe::Close()
{
    for (const auto& connect : connects_)
        CloseAtOnce(connect.first);
    connects_.clear();
    atOnce_.clear();
    if (raw_ != INVALID_SOCKET)
        closesocket(raw_);
    raw_ = INVALID_SOCKET;
    winsock_.reset();
}

int TWinTcpPathProbe::MostInFlight()
{
    return MostRequests;
}

// From a port of its own (bound first, so that the port is known before
// the SYN leaves), with the hop's time-to-live.
TSendEnd TWinTcpPathProbe::Send(uint32_t probe, int ttl)
{
    const bool v6 = target_.IsV6();
    SOCKET s = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return TSendEnd::Sent;  // lost: its wait tells
    DWORD hops = HopTtl(ttl);
    u_long nonBlocking = 1;
    sockaddr_storage from = local_, bound = {};
    int boundLength = sizeof bound;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0 ||
        setsockopt(s, v6 ? IPPROTO_IPV6 : IPPROTO_IP, v6 ? IPV6_UNICAST_HOPS : IP_TTL,
                   reinterpret_cast<const char*>(&hops), sizeof hops) != 0 ||
        bind(s, reinterpret_cast<sockaddr*>(&from), LengthOf(from)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        closesocket(s);
        return TSendEnd::Sent;
    }
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(target_, port_, to);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), length) == 0) {
        THopAnswer reached;
        reached.Probe = probe;
        reached.Kind = TReplyKind::ReplyEcho;
        reached.Source = target_;
        reached.AtUs = NowUs();
        atOnce_.push_back(reached);
        CloseAtOnce(s);
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        connects_[s] = {probe, static_cast<uint16_t>(PortOf(bound))};
    } else {
        int error = WSAGetLastError();
        closesocket(s);
        if (error == WSAENETUNREACH || error == WSAEHOSTUNREACH)
            return TSendEnd::NoRoute;
    }
    return TSendEnd::Sent;
}

// A time exceeded or unreachable quoting a connect of ours, known by its
// port and the target's; the connect it answers is reset.
void TWinTcpPathProbe::ReadRouterAnswers(std::vector<THopAnswer>& answers)
{
    std::vector<char> buffer(DatagramSize);
    for (;;) {
        sockaddr_storage from = {};
        int length = sizeof from;
        int got = recvfrom(raw_, buffer.data(), static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from),
                           &length);
        if (got == SOCKET_ERROR)
            return;
        TTcpQuote quote;
        if (!ReadTcpQuote(target_.Family, reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got),
                          quote) ||
            !(quote.Destination == target_) || quote.DestinationPort != port_)
            continue;
        auto connect = std::find_if(connects_.begin(), connects_.end(),
                                    [&quote](const auto& entry) { return entry.second.LocalPort == quote.SourcePort; });
        if (connect == connects_.end())
            continue;
        THopAnswer answer;
        answer.Probe = connect->second.Probe;
        answer.Kind = quote.Type == (target_.IsV6() ? Icmp6TimeExceeded : Icmp4TimeExceeded)
                          ? TReplyKind::ReplyTtlExceeded
                          : TReplyKind::ReplyUnreachable;
        answer.Source = target_.IsV6() ? FromSocketAddress(reinterpret_cast<const sockaddr*>(&from))
                                       : TNetAddress::V4(quote.Source);
        answer.Ttl = quote.Ttl;
        answer.AtUs = NowUs();
        answers.push_back(answer);
        CloseAtOnce(connect->first);
        connects_.erase(connect);
    }
}

// A completed connect, or a refusal: the target answered.
void TWinTcpPathProbe::TakeConnects(const fd_set& writable, const fd_set& failed, std::vector<THopAnswer>& answers)
{
    for (auto connect = connects_.begin(); connect != connects_.end();) {
        SOCKET s = connect->first;
        if (!FD_ISSET(s, &writable) && !FD_ISSET(s, &failed)) {
            ++connect;
            continue;
        }
        int error = 0, length = sizeof error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        if (error == 0 || error == WSAECONNREFUSED) {
            THopAnswer reached;
            reached.Probe = connect->second.Probe;
            reached.Kind = TReplyKind::ReplyEcho;
            reached.Source = target_;
            reached.AtUs = NowUs();
            answers.push_back(reached);
        }
        CloseAtOnce(s);
        connect = connects_.erase(connect);
    }
}

// A failed connect shows in the exception set, a completed one in the write
// set ("select function").
std::vector<THopAnswer> TWinTcpPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers;
    answers.swap(atOnce_);
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(raw_, &readable);
    for (const auto& connect : connects_) {
        FD_SET(connect.first, &writable);
        FD_SET(connect.first, &failed);
    }
    timeval wait = SelectTimeout(answers.empty() ? waitMs : 0);
    if (select(0, &readable, &writable, &failed, &wait) <= 0)
        return answers;
    if (FD_ISSET(raw_, &readable))
        ReadRouterAnswers(answers);
    TakeConnects(writable, failed, answers);
    return answers;
}

uint64_t TWinTcpPathProbe::NowUs()
{
    return CounterMicroseconds();
}
