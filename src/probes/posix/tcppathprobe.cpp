#include "tcppathprobe.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

#include "connectsockets.h"
#include "probes/hops.h"
#include "probes/sockaddress.h"

namespace {

// Descriptors: a request holds one while in flight. At most a quarter of
// the open-file limit (256 of the usual 1 024), the rest left for what
// else the program opens.
const int MostRequests = 256;
const rlim_t LimitShare = 4;
const uint8_t Icmp4TimeExceeded = 11, Icmp4Unreachable = 3;
const uint8_t Icmp6TimeExceeded = 3, Icmp6Unreachable = 1;

bool SetOption(int s, int level, int name, int value)
{
    return setsockopt(s, level, name, &value, sizeof value) == 0;
}

TReplyKind KindOfError(TFamily family, uint8_t type)
{
    bool v6 = family == TFamily::V6;
    if (type == (v6 ? Icmp6TimeExceeded : Icmp4TimeExceeded))
        return TReplyKind::ReplyTtlExceeded;
    if (type == (v6 ? Icmp6Unreachable : Icmp4Unreachable))
        return TReplyKind::ReplyUnreachable;
    return TReplyKind::ReplyError;
}

// A request still waiting is let go this long before its SYN's
// retransmission timeout, so that the system does not send it again: the
// program looks at its requests at least every frame (16 ms), even when
// kept from running for a while.
const uint64_t ResendLeadUs = 100000;
// A SYN's first retransmission timeout where the system does not say it
// (RFC 6298 §2.1, as Linux starts).
const uint64_t InitialRtoUs = 1000000;

// What the system has done with a connect's SYN: sent it again (an answer
// may then be to either SYN; not known counts as sent again), or how long
// after the first it would.
struct TSynState {
    bool Resent = true;
    uint64_t ResendAfterUs = 0;
};

TSynState SynState(int s)
{
    TSynState state;
    tcp_info info = {};
    socklen_t length = sizeof info;
    if (getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_rto) + sizeof info.tcpi_rto)
        return state;
    bool counted = length >= offsetof(tcp_info, tcpi_total_retrans) + sizeof info.tcpi_total_retrans;
    state.Resent = info.tcpi_retransmits > 0 || (counted && info.tcpi_total_retrans > 0);
    state.ResendAfterUs = info.tcpi_rto ? info.tcpi_rto : InitialRtoUs;
    return state;
}

} // namespace

void TPosixTcpPathProbe::Open(const TNetAddress& target, int32_t)
{
    Close();
    target_ = target;
}

void TPosixTcpPathProbe::Close()
{
    for (const auto& connect : connects_)
        CloseAtOnce(connect.first);
    connects_.clear();
    atOnce_.clear();
}

int TPosixTcpPathProbe::MostInFlight()
{
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return MostRequests;
    return static_cast<int>(std::clamp<rlim_t>(files.rlim_cur / LimitShare, 1, MostRequests));
}

TSendEnd TPosixTcpPathProbe::Send(uint32_t probe, int ttl)
{
    const bool v6 = target_.IsV6();
    int s = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw std::system_error(errno, std::generic_category(), "no TCP socket");
    // The error queue hands over the router's ICMP error with its sender
    // and, with RECVTTL, the error's own time-to-live.
    bool ready = v6 ? SetOption(s, IPPROTO_IPV6, IPV6_UNICAST_HOPS, HopTtl(ttl)) &&
                          SetOption(s, IPPROTO_IPV6, IPV6_RECVERR, 1) && SetOption(s, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1)
                    : SetOption(s, IPPROTO_IP, IP_TTL, HopTtl(ttl)) && SetOption(s, IPPROTO_IP, IP_RECVERR, 1) &&
                          SetOption(s, IPPROTO_IP, IP_RECVTTL, 1);
    if (!ready) {
        int error = errno;
        close(s);
        throw std::system_error(error, std::generic_category(), "a TCP socket's time-to-live");
    }
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(target_, port_, to);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), length) == 0 || errno == ECONNREFUSED) {
        atOnce_.push_back(AnswerOf(s, probe));
        CloseAtOnce(s);
    } else if (errno == EINPROGRESS) {
        connects_[s] = {probe, MonotonicUs()};
    } else {
        int error = errno;
        close(s);
        if (IsNoRoute(error))
            return TSendEnd::NoRoute;
    }
    return TSendEnd::Sent;
}

void TPosixTcpPathProbe::Forget(uint32_t probe)
{
    auto found = std::find_if(connects_.begin(), connects_.end(),
                              [probe](const auto& connect) { return connect.second.Probe == probe; });
    if (found != connects_.end())
        LetGo(found->first);
}

void TPosixTcpPathProbe::LetGo(int s)
{
    CloseAtOnce(s);
    connects_.erase(s);
}

// An ICMP error from the queue: its kind, code, sender and time-to-live.
// Unreadable when one came but was cut short: its sender is not known.
TPosixTcpPathProbe::TQueued TPosixTcpPathProbe::ReadIcmpAnswer(int s, THopAnswer& answer)
{
    char data[512];
    char control[512];
    sockaddr_storage peer = {};
    iovec part = {data, sizeof data};
    msghdr message = {&peer, sizeof peer, &part, 1, control, sizeof control, 0};
    if (recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return TQueued::None;
    if (message.msg_flags & MSG_CTRUNC)
        return TQueued::Unreadable;
    TQueued read = TQueued::None;
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry)) {
        bool error = (entry->cmsg_level == IPPROTO_IP && entry->cmsg_type == IP_RECVERR) ||
                     (entry->cmsg_level == IPPROTO_IPV6 && entry->cmsg_type == IPV6_RECVERR);
        bool ttl = (entry->cmsg_level == IPPROTO_IP && entry->cmsg_type == IP_TTL) ||
                   (entry->cmsg_level == IPPROTO_IPV6 && entry->cmsg_type == IPV6_HOPLIMIT);
        if (error) {
            sock_extended_err report;
            if (entry->cmsg_len < CMSG_LEN(sizeof report))
                return TQueued::Unreadable;
            std::memcpy(&report, CMSG_DATA(entry), sizeof report);
            if (report.ee_origin != SO_EE_ORIGIN_ICMP && report.ee_origin != SO_EE_ORIGIN_ICMP6)
                continue;
            const sockaddr* offender = SO_EE_OFFENDER(reinterpret_cast<const sock_extended_err*>(CMSG_DATA(entry)));
            if (entry->cmsg_len < CMSG_LEN(sizeof report + sizeof(sockaddr_in)) ||
                entry->cmsg_len < CMSG_LEN(sizeof report + (offender->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                                                              : sizeof(sockaddr_in))))
                return TQueued::Unreadable;
            answer.Kind = KindOfError(target_.Family, report.ee_type);
            answer.Code = report.ee_code;
            answer.Source = FromSocketAddress(offender);
            read = TQueued::Read;
        } else if (ttl && entry->cmsg_len >= CMSG_LEN(sizeof(int))) {
            int value = 0;
            std::memcpy(&value, CMSG_DATA(entry), sizeof value);
            answer.Ttl = static_cast<uint8_t>(value);
        }
    }
    return read;
}

// What ended a connect: an ICMP error with its sender (the target's own
// unreachable refuses the connection), else the target's acceptance or
// reset (the target was reached either way), else a failure whose sender
// is not known (the unspecified address, never the target's).
THopAnswer TPosixTcpPathProbe::AnswerOf(int s, uint32_t probe)
{
    THopAnswer answer;
    answer.Probe = probe;
    answer.AtUs = MonotonicUs();
    answer.Source.Family = target_.Family;
    TQueued queued = ReadIcmpAnswer(s, answer);
    if (queued == TQueued::Read) {
        answer.Refused = answer.Kind == TReplyKind::ReplyUnreachable && answer.Source == target_;
        return answer;
    }
    int error = PendingError(s);
    bool reached = queued == TQueued::None && (error == 0 || error == ECONNREFUSED);
    if (reached)
        answer.Source = target_;
    answer.Kind = reached                                  ? TReplyKind::ReplyEcho
                  : queued == TQueued::None && IsNoRoute(error) ? TReplyKind::ReplyUnreachable
                                                               : TReplyKind::ReplyError;
    return answer;
}

// A connect whose SYN was sent again is lost and let go, answered or not:
// its answer cannot be timed. One still waiting is let go just before the
// system would send it again.
std::vector<THopAnswer> TPosixTcpPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers;
    answers.swap(atOnce_);
    std::vector<pollfd> waits;
    for (const auto& connect : connects_)
        waits.push_back({connect.first, POLLOUT, 0});
    if (poll(waits.data(), waits.size(), answers.empty() ? waitMs : 0) < 0)
        return answers;
    uint64_t now = MonotonicUs();
    for (const pollfd& wait : waits) {
        TSynState syn = SynState(wait.fd);
        const TConnect& connect = connects_[wait.fd];
        if (!syn.Resent && wait.revents)
            answers.push_back(AnswerOf(wait.fd, connect.Probe));
        else if (!syn.Resent && now - connect.SentUs + ResendLeadUs < syn.ResendAfterUs)
            continue;
        LetGo(wait.fd);
    }
    return answers;
}
