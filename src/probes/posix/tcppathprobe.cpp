#include "tcppathprobe.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "connectsockets.h"
#include "probes/hops.h"
#include "probes/sockaddress.h"

namespace {

// Descriptors: as many requests as a trace keeps in flight, well within
// the usual limit of 1 024.
const int MostRequests = 256;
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
    return MostRequests;
}

TSendEnd TPosixTcpPathProbe::Send(uint32_t probe, int ttl)
{
    const bool v6 = target_.IsV6();
    int s = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return TSendEnd::Sent;  // lost: its wait tells
    // The error queue hands over the router's ICMP error with its sender
    // and, with RECVTTL, the error's own time-to-live.
    bool ready = v6 ? SetOption(s, IPPROTO_IPV6, IPV6_UNICAST_HOPS, HopTtl(ttl)) &&
                          SetOption(s, IPPROTO_IPV6, IPV6_RECVERR, 1) && SetOption(s, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1)
                    : SetOption(s, IPPROTO_IP, IP_TTL, HopTtl(ttl)) && SetOption(s, IPPROTO_IP, IP_RECVERR, 1) &&
                          SetOption(s, IPPROTO_IP, IP_RECVTTL, 1);
    if (!ready) {
        close(s);
        return TSendEnd::Sent;
    }
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(target_, port_, to);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), length) == 0 || errno == ECONNREFUSED) {
        atOnce_.push_back(AnswerOf(s, probe));
        CloseAtOnce(s);
    } else if (errno == EINPROGRESS) {
        connects_[s] = probe;
    } else {
        int error = errno;
        close(s);
        if (IsNoRoute(error))
            return TSendEnd::NoRoute;
    }
    return TSendEnd::Sent;
}

// A router's error from the queue: its kind, its sender, its time-to-live.
bool TPosixTcpPathProbe::ReadRouterAnswer(int s, THopAnswer& answer)
{
    char data[512];
    char control[512];
    sockaddr_storage peer = {};
    iovec part = {data, sizeof data};
    msghdr message = {&peer, sizeof peer, &part, 1, control, sizeof control, 0};
    if (recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0 || (message.msg_flags & MSG_CTRUNC))
        return false;
    bool read = false;
    for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry; entry = CMSG_NXTHDR(&message, entry)) {
        bool error = (entry->cmsg_level == IPPROTO_IP && entry->cmsg_type == IP_RECVERR) ||
                     (entry->cmsg_level == IPPROTO_IPV6 && entry->cmsg_type == IPV6_RECVERR);
        bool ttl = (entry->cmsg_level == IPPROTO_IP && entry->cmsg_type == IP_TTL) ||
                   (entry->cmsg_level == IPPROTO_IPV6 && entry->cmsg_type == IPV6_HOPLIMIT);
        if (error && entry->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in))) {
            sock_extended_err report;
            std::memcpy(&report, CMSG_DATA(entry), sizeof report);
            if (report.ee_origin != SO_EE_ORIGIN_ICMP && report.ee_origin != SO_EE_ORIGIN_ICMP6)
                continue;
            const sockaddr* offender = SO_EE_OFFENDER(reinterpret_cast<const sock_extended_err*>(CMSG_DATA(entry)));
            if (entry->cmsg_len < CMSG_LEN(sizeof report + (offender->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                                                               : sizeof(sockaddr_in))))
                continue;
            answer.Kind = KindOfError(target_.Family, report.ee_type);
            answer.Source = FromSocketAddress(offender);
            read = true;
        } else if (ttl && entry->cmsg_len >= CMSG_LEN(sizeof(int))) {
            int value = 0;
            std::memcpy(&value, CMSG_DATA(entry), sizeof value);
            answer.Ttl = static_cast<uint8_t>(value);
        }
    }
    return read;
}

// What ended a connect: a router's error, else the target's acceptance or
// reset (the target was reached either way), else the system's failure.
THopAnswer TPosixTcpPathProbe::AnswerOf(int s, uint32_t probe)
{
    THopAnswer answer;
    answer.Probe = probe;
    answer.AtUs = MonotonicUs();
    if (ReadRouterAnswer(s, answer))
        return answer;
    int error = PendingError(s);
    answer.Source = target_;
    answer.Kind = error == 0 || error == ECONNREFUSED ? TReplyKind::ReplyEcho
                  : IsNoRoute(error)                   ? TReplyKind::ReplyUnreachable
                                                       : TReplyKind::ReplyError;
    return answer;
}

std::vector<THopAnswer> TPosixTcpPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers;
    answers.swap(atOnce_);
    std::vector<pollfd> waits;
    for (const auto& connect : connects_)
        waits.push_back({connect.first, POLLOUT, 0});
    if (poll(waits.data(), waits.size(), answers.empty() ? waitMs : 0) <= 0)
        return answers;
    for (const pollfd& wait : waits) {
        if (!wait.revents)
            continue;
        answers.push_back(AnswerOf(wait.fd, connects_[wait.fd]));
        CloseAtOnce(wait.fd);
        connects_.erase(wait.fd);
    }
    return answers;
}
