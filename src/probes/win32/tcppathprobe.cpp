// select's sets hold every connect the probe keeps (the default is 64, and a
// socket past it is silently not watched); this comes before any Winsock
// header.
#define FD_SETSIZE 512

#include "tcppathprobe.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "clock.h"
#include "core/icmp.h"
#include "icmperrorinfo.h"
#include "probes/hops.h"
#include "probes/sockaddress.h"
#include "synretries.h"

namespace {

// As many requests in flight as the trace through the ICMP service keeps.
const int MostRequests = 64;
// The raw socket takes one place in the read set.
const size_t MostWatched = FD_SETSIZE - 1;
// A connect older than the longest wait and this is one the trace gave up.
const uint64_t GivenUpGraceUs = 1000000;
const size_t DatagramSize = 65536;
// Every ICMP message the host receives reaches the raw socket: a wait reads
// this many at most, so that a flood never holds it (nor Ctrl+C).
const int MostRawReads = 256;
const uint8_t Icmp4Unreachable = 3, Icmp4TimeExceeded = 11, Icmp6Unreachable = 1, Icmp6TimeExceeded = 3;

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

std::string NoRouterAnswers(const std::string& why, int error)
{
    return "--tcp cannot read the routers' answers here: connects are not told them (Windows 10 version 2004 and "
           "later tell them) and " +
           why + " (error " + std::to_string(error) + ")";
}

TReplyKind KindOfIcmpError(bool v6, uint8_t type)
{
    if (type == (v6 ? Icmp6TimeExceeded : Icmp4TimeExceeded))
        return TReplyKind::ReplyTtlExceeded;
    if (type == (v6 ? Icmp6Unreachable : Icmp4Unreachable))
        return TReplyKind::ReplyUnreachable;
    return TReplyKind::ReplyError;
}

// The target's own unreachable refuses the connect: the path's end, reached.
bool RefusedByTarget(const THopAnswer& answer, const TNetAddress& target)
{
    return answer.Kind == TReplyKind::ReplyUnreachable && answer.Source == target;
}

} // namespace

// "IPPROTO_TCP socket options": Windows 10 version 2004 and later take
// TCP_FAIL_CONNECT_ON_ICMP_ERROR; older systems (and Wine) refuse it.
bool TWinTcpPathProbe::ConnectsNameRouters()
{
    SOCKET s = calls_.OpenSocket(target_.IsV6() ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return false;
    DWORD on = TRUE;
    bool taken = calls_.SetSocketOption(s, IPPROTO_TCP, TCP_FAIL_CONNECT_ON_ICMP_ERROR,
                                        reinterpret_cast<const char*>(&on), sizeof on) == 0;
    closesocket(s);
    return taken;
}

// The raw ICMP socket, bound and non-blocking; or why there is none. Only
// an administrator may open one ("TCP/IP raw sockets": WSAEACCES).
std::string TWinTcpPathProbe::OpenRawSocket()
{
    const bool v6 = target_.IsV6();
    raw_ = calls_.OpenSocket(v6 ? AF_INET6 : AF_INET, SOCK_RAW, v6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
    if (raw_ == INVALID_SOCKET) {
        int error = WSAGetLastError();
        if (error == WSAEACCES)
            return "--tcp needs an administrator on this Windows: connects are not told the routers' answers "
                   "(Windows 10 version 2004 and later tell them), and only an administrator may read them on a raw "
                   "ICMP socket; run it from an elevated prompt";
        return NoRouterAnswers("the raw ICMP socket was refused", error);
    }
    std::string failure;
    u_long nonBlocking = 1;
    if (bind(raw_, reinterpret_cast<sockaddr*>(&local_), LengthOf(local_)) != 0)
        failure = NoRouterAnswers("the raw ICMP socket could not be bound to " +
                                      AddressText(FromSocketAddress(reinterpret_cast<sockaddr*>(&local_))),
                                  WSAGetLastError());
    else if (calls_.IoctlSocket(raw_, FIONBIO, &nonBlocking) != 0)
        failure = NoRouterAnswers("the raw ICMP socket could not be made non-blocking", WSAGetLastError());
    if (!failure.empty()) {
        closesocket(raw_);
        raw_ = INVALID_SOCKET;
    }
    return failure;
}

void TWinTcpPathProbe::Open(const TNetAddress& target, int32_t longestWaitMs)
{
    Close();
    winsock_.emplace(MAKEWORD(2, 2));
    target_ = target;
    longestWaitUs_ = static_cast<uint64_t>(std::max(longestWaitMs, 0)) * 1000;
    askRetransmissions_ = true;
    if (!SourceFor(target, local_)) {
        Close();
        throw std::runtime_error("no route to the host");
    }
    failOnIcmp_ = ConnectsNameRouters();
    std::string noRawSocket = OpenRawSocket();
    if (!failOnIcmp_ && raw_ == INVALID_SOCKET) {
        Close();
        throw std::runtime_error(noRawSocket);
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
    failOnIcmp_ = false;
    winsock_.reset();
}

int TWinTcpPathProbe::MostInFlight()
{
    return MostRequests;
}

// "Windows Firewall" keeps unsolicited ICMP out unless a rule lets it in:
// its Core Networking group lets ICMPv6 time exceeded in by default, and
// has no such rule for ICMPv4.
std::string TWinTcpPathProbe::SilentRoutersAdvice(bool v6) const
{
    if (v6)
        return "Windows Firewall lets them in by its rule \"Core Networking - Time Exceeded (ICMPv6-In)\": see that "
               "it is enabled";
    return "Windows Firewall has no rule for ICMPv4 time exceeded by default; one lets them in (from an elevated "
           "prompt): netsh advfirewall firewall add rule name=\"Core Networking - Time Exceeded (ICMPv4-In)\" dir=in "
           "action=allow protocol=icmpv4:11,any";
}

// A stream socket from a port of its own (bound first, so that the port is
// known before the SYN leaves), with the hop's time-to-live, that fails on
// a router's ICMP error where the system can, and does not send its SYN
// again after a reset: by default Windows does for about 2 s
// (SIO_TCP_INITIAL_RTO), which would read as a silent target. Throws, with
// the system's reason, when no such socket may be had: every request would
// be lost.
SOCKET TWinTcpPathProbe::NewConnect(int ttl, uint16_t& localPort)
{
    const bool v6 = target_.IsV6();
    SOCKET s = calls_.OpenSocket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        throw std::system_error(WSAGetLastError(), std::system_category(), "no TCP socket");
    DWORD hops = HopTtl(ttl), on = TRUE;
    u_long nonBlocking = 1;
    sockaddr_storage from = local_, bound = {};
    int boundLength = sizeof bound;
    if (calls_.IoctlSocket(s, FIONBIO, &nonBlocking) != 0 ||
        calls_.SetSocketOption(s, v6 ? IPPROTO_IPV6 : IPPROTO_IP, v6 ? IPV6_UNICAST_HOPS : IP_TTL,
                               reinterpret_cast<const char*>(&hops), sizeof hops) != 0 ||
        bind(s, reinterpret_cast<sockaddr*>(&from), LengthOf(from)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
        int error = WSAGetLastError();
        closesocket(s);
        throw std::system_error(error, std::system_category(), "a TCP socket's time-to-live and port");
    }
    if (askRetransmissions_)
        askRetransmissions_ = NoSynRetransmissions(calls_, s);
    if (failOnIcmp_)
        calls_.SetSocketOption(s, IPPROTO_TCP, TCP_FAIL_CONNECT_ON_ICMP_ERROR, reinterpret_cast<const char*>(&on),
                               sizeof on);
    localPort = static_cast<uint16_t>(PortOf(bound));
    return s;
}

// Connects the trace no longer waits for are let go: those older than the
// longest wait, and, should the sets still be full, the oldest (the trace
// keeps at most MostRequests in flight).
void TWinTcpPathProbe::MakeRoom()
{
    const uint64_t now = NowUs();
    for (auto connect = connects_.begin(); connect != connects_.end();) {
        if (now - connect->second.SentUs <= longestWaitUs_ + GivenUpGraceUs) {
            ++connect;
            continue;
        }
        CloseAtOnce(connect->first);
        connect = connects_.erase(connect);
    }
    while (connects_.size() >= MostWatched) {
        auto oldest = std::min_element(connects_.begin(), connects_.end(), [](const auto& a, const auto& b) {
            return a.second.SentUs < b.second.SentUs;
        });
        CloseAtOnce(oldest->first);
        connects_.erase(oldest);
    }
}

TSendEnd TWinTcpPathProbe::Send(uint32_t probe, int ttl)
{
    MakeRoom();
    uint16_t localPort = 0;
    SOCKET s = NewConnect(ttl, localPort);
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(target_, port_, to);
    const uint64_t sentUs = NowUs();
    if (connect(s, reinterpret_cast<sockaddr*>(&to), length) == 0 || WSAGetLastError() == WSAECONNREFUSED) {
        Reached(probe, atOnce_);
        CloseAtOnce(s);
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        connects_[s] = {probe, localPort, sentUs};
    } else {
        int error = WSAGetLastError();
        closesocket(s);
        if (error == WSAENETUNREACH || error == WSAEHOSTUNREACH)
            return TSendEnd::NoRoute;
    }
    return TSendEnd::Sent;
}

void TWinTcpPathProbe::Forget(uint32_t probe)
{
    auto connect = std::find_if(connects_.begin(), connects_.end(),
                                [probe](const auto& entry) { return entry.second.Probe == probe; });
    if (connect == connects_.end())
        return;
    CloseAtOnce(connect->first);
    connects_.erase(connect);
}

void TWinTcpPathProbe::Reached(uint32_t probe, std::vector<THopAnswer>& answers)
{
    THopAnswer reached;
    reached.Probe = probe;
    reached.Kind = TReplyKind::ReplyEcho;
    reached.Source = target_;
    reached.AtUs = NowUs();
    answers.push_back(reached);
}

// A time exceeded or unreachable quoting a connect of ours, known by its
// port and the target's, with its code; the connect it answers is reset.
void TWinTcpPathProbe::ReadRouterAnswers(std::vector<THopAnswer>& answers)
{
    std::vector<char> buffer(DatagramSize);
    for (int reads = 0; reads < MostRawReads; ++reads) {
        sockaddr_storage from = {};
        int length = sizeof from;
        int got = calls_.ReceiveFrom(raw_, buffer.data(), static_cast<int>(buffer.size()), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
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
        answer.Code = quote.Code;
        answer.Refused = RefusedByTarget(answer, target_);
        answer.Ttl = quote.Ttl;
        answer.AtUs = NowUs();
        answers.push_back(answer);
        CloseAtOnce(connect->first);
        connects_.erase(connect);
    }
}

// "getsockopt function": SO_ERROR is the connect's end only when the call
// succeeded; a failed call tells nothing, and the hop's wait does. A
// completed connect or a refusal: the target answered. Any other failure,
// of a connect told to fail on ICMP errors: the error it met, if any.
void TWinTcpPathProbe::TakeConnect(SOCKET s, uint32_t probe, std::vector<THopAnswer>& answers)
{
    int error = 0, length = sizeof error;
    if (calls_.GetSocketOption(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return;
    if (error == 0 || error == WSAECONNREFUSED) {
        Reached(probe, answers);
        return;
    }
    THopAnswer answer;
    if (failOnIcmp_ && ReadIcmpError(s, probe, answer))
        answers.push_back(answer);
}

// "WSAGetIcmpErrorInfo function": TCP_ICMP_ERROR_INFO names the ICMP
// error met since the last connect, or fails with WSANO_DATA. The page of
// the option says the connect fails with WSAEHOSTUNREACH; whatever the
// failure, the error is read with its code, and one of the other family is
// passed over.
bool TWinTcpPathProbe::ReadIcmpError(SOCKET s, uint32_t probe, THopAnswer& answer)
{
    ICMP_ERROR_INFO info;
    std::memset(&info, 0, sizeof info);
    int length = sizeof info;
    if (calls_.GetSocketOption(s, IPPROTO_TCP, TCP_ICMP_ERROR_INFO, reinterpret_cast<char*>(&info), &length) != 0 ||
        length < static_cast<int>(sizeof info) ||
        info.srcaddress.si_family != (target_.IsV6() ? AF_INET6 : AF_INET))
        return false;
    answer.Probe = probe;
    answer.Kind = KindOfIcmpError(target_.IsV6(), info.type);
    answer.Code = info.code;
    answer.Source = FromSocketAddress(reinterpret_cast<const sockaddr*>(&info.srcaddress));
    answer.Refused = RefusedByTarget(answer, target_);
    answer.AtUs = NowUs();
    return true;
}

// A failed connect shows in the exception set, a completed one in the write
// set ("select function"). Select refuses a set given empty ("any
// non-null descriptor set must contain at least one handle to a socket"):
// an empty one is not given, and with nothing to watch, or when select
// fails, the wait is slept out so that the caller's loop does not spin.
std::vector<THopAnswer> TWinTcpPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers;
    answers.swap(atOnce_);
    const int32_t wait = answers.empty() ? waitMs : 0;
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (raw_ != INVALID_SOCKET)
        FD_SET(raw_, &readable);
    for (const auto& connect : connects_) {
        FD_SET(connect.first, &writable);
        FD_SET(connect.first, &failed);
    }
    timeval timeout = SelectTimeout(wait);
    int ready = SOCKET_ERROR;
    if (raw_ != INVALID_SOCKET || !connects_.empty())
        ready = calls_.SelectSockets(0, raw_ != INVALID_SOCKET ? &readable : nullptr,
                                     connects_.empty() ? nullptr : &writable, connects_.empty() ? nullptr : &failed,
                                     &timeout);
    if (ready == SOCKET_ERROR && wait > 0)
        Sleep(static_cast<DWORD>(wait));
    if (ready <= 0)
        return answers;
    if (raw_ != INVALID_SOCKET && FD_ISSET(raw_, &readable))
        ReadRouterAnswers(answers);
    for (auto connect = connects_.begin(); connect != connects_.end();) {
        if (!FD_ISSET(connect->first, &writable) && !FD_ISSET(connect->first, &failed)) {
            ++connect;
            continue;
        }
        TakeConnect(connect->first, connect->second.Probe, answers);
        CloseAtOnce(connect->first);
        connect = connects_.erase(connect);
    }
    return answers;
}

uint64_t TWinTcpPathProbe::NowUs()
{
    return CounterMicroseconds();
}
