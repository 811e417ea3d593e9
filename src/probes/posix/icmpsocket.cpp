#include "icmpsocket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "core/icmp.h"
#include "core/waits.h"
#include "probes/sockaddress.h"

namespace {

const int On = 1;
// Sends of a datagram socket that may fail with the pending error of an
// earlier request's answer: each failed attempt takes one such error off
// the socket, so a failure that stays is the system's own.
const int SendAttempts = 4;
// Any datagram fits.
const size_t BufferSize = 65535;
// Messages read once a wait is over, for an answer that came within it.
const int ReadsPastTheWait = 64;
// What a raw IPv4 socket takes in: echo replies and the errors that answer
// a request; not the echo requests that cross this host (our own
// included), nor redirects and source quenches, which are advice.
const uint32_t Answers4 = 1u << IcmpType::EchoReply | 1u << IcmpType::Unreachable | 1u << IcmpType::TimeExceeded |
                          1u << IcmpType::ParameterProblem;
const uint8_t Answers6[] = {Icmp6Type::EchoReply, Icmp6Type::Unreachable, Icmp6Type::PacketTooBig,
                            Icmp6Type::TimeExceeded, Icmp6Type::ParameterProblem};

// A control message's data, when the message holds at least size bytes of
// it: cmsg(3) gives no other guarantee.
const unsigned char* ControlData(const cmsghdr* item, size_t size)
{
    return item->cmsg_len >= CMSG_LEN(size) ? CMSG_DATA(item) : nullptr;
}

int Domain(TFamily family)
{
    return family == TFamily::V6 ? AF_INET6 : AF_INET;
}

int Protocol(TFamily family)
{
    return family == TFamily::V6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
}

// The time-to-live (IP_TTL) or hop limit (IPV6_HOPLIMIT) the system
// reports beside a message.
uint8_t TtlOf(msghdr& message)
{
    int ttl = 0;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        bool isTtl = (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL) ||
                     (item->cmsg_level == IPPROTO_IPV6 && item->cmsg_type == IPV6_HOPLIMIT);
        const unsigned char* data = isTtl ? ControlData(item, sizeof ttl) : nullptr;
        if (data) {
            std::memcpy(&ttl, data, sizeof ttl);
            break;
        }
    }
    return static_cast<uint8_t>(ttl);
}

// The ICMP error the system read beside a returned request, and the router
// that sent it (unspecified when the message did not hold its address).
bool ReadExtendedError(msghdr& message, sock_extended_err& error, TNetAddress& offender)
{
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        bool isError = (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_RECVERR) ||
                       (item->cmsg_level == IPPROTO_IPV6 && item->cmsg_type == IPV6_RECVERR);
        const unsigned char* data = isError ? ControlData(item, sizeof error) : nullptr;
        if (!data)
            continue;
        std::memcpy(&error, data, sizeof error);
        sockaddr_storage from = {};
        size_t room = item->cmsg_len - CMSG_LEN(sizeof error);
        std::memcpy(&from, data + sizeof error, std::min(room, sizeof from));
        bool whole = (from.ss_family == AF_INET && room >= sizeof(sockaddr_in)) ||
                     (from.ss_family == AF_INET6 && room >= sizeof(sockaddr_in6));
        offender = whole ? FromSocketAddress(reinterpret_cast<const sockaddr*>(&from)) : TNetAddress();
        return true;
    }
    return false;
}

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

uint16_t RandomIdentifier()
{
    uint16_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<uint16_t>(getpid() ^ MonotonicUs());
    return value;
}

void Fill(TIcmpSocket::TAnswer& answer, const TIcmpFields& fields)
{
    answer.Arrived = true;
    answer.Type = fields.Type;
    answer.Code = fields.Code;
    answer.Sequence = fields.Sequence;
    answer.EchoedBytes = fields.EchoedBytes;
}

} // namespace

uint32_t MonotonicMs()
{
    return static_cast<uint32_t>(MonotonicUs() / 1000);
}

uint64_t MonotonicUs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec / 1000);
}

bool IsNoRoute(int error)
{
    return error == ENETUNREACH || error == EHOSTUNREACH;
}

bool SameAddress(const TNetAddress& a, const TNetAddress& b)
{
    return a.Family == b.Family && a.Bytes == b.Bytes;
}

void TIcmpSocket::Open(TFamily family)
{
    Close();
    family_ = family;
    socket_ = socket(Domain(family), SOCK_RAW | SOCK_CLOEXEC, Protocol(family));
    raw_ = socket_ >= 0;
    if (!raw_)
        socket_ = socket(Domain(family), SOCK_DGRAM | SOCK_CLOEXEC, Protocol(family));
    if (socket_ < 0)
        throw std::system_error(errno, std::generic_category(),
                                "no ICMP socket (run as root, or allow this group in net.ipv4.ping_group_range)");
    if (family == TFamily::V6) {
        setsockopt(socket_, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, &On, sizeof On);
        if (raw_) {
            icmp6_filter filter;
            ICMP6_FILTER_SETBLOCKALL(&filter);
            for (uint8_t type : Answers6)
                ICMP6_FILTER_SETPASS(type, &filter);
            setsockopt(socket_, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
        } else {
            setsockopt(socket_, IPPROTO_IPV6, IPV6_RECVERR, &On, sizeof On);
        }
    } else if (raw_) {
        icmp_filter filter = {~Answers4};
        setsockopt(socket_, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    } else {
        setsockopt(socket_, IPPROTO_IP, IP_RECVERR, &On, sizeof On);
        setsockopt(socket_, IPPROTO_IP, IP_RECVTTL, &On, sizeof On);
    }
    ttl_ = 0;
    rawIdentifier_ = RandomIdentifier();
    drained_.clear();
    buffer_.assign(BufferSize, 0);
}

void TIcmpSocket::Close()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

uint16_t TIcmpSocket::Identifier() const
{
    if (raw_)
        return rawIdentifier_;
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    return static_cast<uint16_t>(PortOf(local));
}

// -1 is the system's default time-to-live.
void TIcmpSocket::SetTtl(int ttl)
{
    if (ttl == ttl_)
        return;
    int hops = ttl > 0 ? ttl : -1;
    if (family_ == TFamily::V6)
        setsockopt(socket_, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
    else
        setsockopt(socket_, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
    ttl_ = ttl;
}

int TIcmpSocket::Send(const TNetAddress& destination, const std::vector<uint8_t>& request, int ttl, int flags)
{
    if (destination.IsUnspecified())
        return EDESTADDRREQ;
    SetTtl(ttl);
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(destination, 0, to);
    // A datagram socket hands the error that answered an earlier request
    // (time exceeded, unreachable, even a redirect) to the next send, as
    // its failure, and sends nothing: the answers queued are kept, and the
    // send is made again. Only a failure that stays is the system's own.
    int failure = 0;
    for (int attempt = 0; attempt < (raw_ ? 1 : SendAttempts); ++attempt) {
        bool sent = sendto(socket_, request.data(), request.size(), flags, reinterpret_cast<const sockaddr*>(&to),
                           length) >= 0;
        failure = sent ? 0 : errno;
        if (sent || WouldBlock(failure))
            break;
        DrainErrors();
    }
    return failure;
}

void TIcmpSocket::DrainErrors()
{
    if (raw_)
        return;
    TAnswer answer;
    while (ReceiveError(answer))
        if (answer.Arrived)
            drained_.push_back(answer);
}

bool TIcmpSocket::WaitReadable(int32_t ms)
{
    pollfd ready = {socket_, POLLIN, 0};
    return HoldsAnswers() || poll(&ready, 1, ms) > 0;
}

TIcmpSocket::TAnswer TIcmpSocket::Exchange(const TNetAddress& destination, const std::vector<uint8_t>& request,
                                           int ttl, int32_t timeoutMs, TPump& pump)
{
    TAnswer answer;
    const TSlicedWait wait(MonotonicMs(), timeoutMs);
    // A send that fails, or a host that did not resolve, waits out its time;
    // one refused for lack of a route is unreachable at once.
    int failure = Send(destination, request, ttl);
    if (IsNoRoute(failure)) {
        const bool v6 = family_ == TFamily::V6;
        answer.Arrived = answer.NoRoute = true;
        answer.Type = v6 ? Icmp6Type::Unreachable : IcmpType::Unreachable;
        if (failure == ENETUNREACH)
            answer.Code = v6 ? Icmp6Unreachable::NoRoute : UnreachableCode::Net;
        else
            answer.Code = v6 ? Icmp6Unreachable::Address : UnreachableCode::Host;
        return answer;
    }
    const uint16_t sequence = static_cast<uint16_t>(request[EchoField::Sequence] << 8 | request[EchoField::Sequence + 1]);
    // An answer from this host is often queued before the send returns.
    // What has arrived is read before the wait is judged (a busy machine
    // may keep the program from running past it), but past the wait no
    // more than a queue's worth: a flood of others' traffic ends nothing.
    for (bool readable = true;;) {
        for (int pastWait = 0; readable && pastWait < ReadsPastTheWait;) {
            TAnswer got;
            if (!ReceiveOne(got))
                break;
            if (got.Arrived && got.Sequence == sequence && SameAddress(got.RequestedAddress, destination))
                return got;
            if (wait.Remaining(MonotonicMs()) == 0)
                ++pastWait;
        }
        if (wait.Remaining(MonotonicMs()) == 0)
            return answer;
        readable = WaitReadable(wait.Slice(MonotonicMs()));
        if (!readable)
            pump.Pump();
        if (pump.Ending())
            return answer;
    }
}

bool TIcmpSocket::ReceiveOne(TAnswer& answer)
{
    answer = TAnswer();
    if (!drained_.empty()) {
        answer = drained_.front();
        drained_.pop_front();
        return true;
    }
    if (!raw_ && ReceiveError(answer))
        return true;
    return ReceiveAnswer(answer);
}

ssize_t TIcmpSocket::ReceiveMessage(int flags, sockaddr_storage& peer, msghdr& message)
{
    data_ = {buffer_.data(), buffer_.size()};
    message = {&peer, sizeof peer, &data_, 1, control_, sizeof control_, 0};
    return recvmsg(socket_, &message, flags | MSG_DONTWAIT);
}

// An echo reply, or (on a raw socket) an error quoting one of our requests.
// A raw IPv4 socket reads the IP header too; the others read the message,
// with the sender and the hop limit beside it. A datagram socket is handed
// only the replies to its own identifier. A read that fails with a pending
// error (which the failure takes off the socket) is read again: the
// error's own answer waits on the error queue.
bool TIcmpSocket::ReceiveAnswer(TAnswer& answer)
{
    sockaddr_storage from = {};
    msghdr message;
    ssize_t count = ReceiveMessage(0, from, message);
    if (count < 0 && !raw_ && !WouldBlock(errno)) {
        DrainErrors();
        if (!drained_.empty())
            return true;
        count = ReceiveMessage(0, from, message);
    }
    if (count < 0)
        return false;
    const uint8_t* data = buffer_.data();
    const size_t size = static_cast<size_t>(count);
    const TNetAddress peer = FromSocketAddress(reinterpret_cast<const sockaddr*>(&from));
    TIcmpFields fields;
    bool ours;
    if (!raw_)
        ours = ReadEchoReply(family_, data, size, fields);
    else if (family_ == TFamily::V6)
        ours = ReadIcmp6Message(data, size, fields) && fields.Identifier == Identifier();
    else
        ours = ReadIcmp4Datagram(data, size, fields) && fields.Identifier == Identifier();
    if (!ours)
        return true;
    Fill(answer, fields);
    bool quoted = fields.Type != (family_ == TFamily::V6 ? Icmp6Type::EchoReply : IcmpType::EchoReply);
    answer.RequestedAddress = quoted || (raw_ && family_ == TFamily::V4) ? fields.RequestedAddress : peer;
    if (raw_ && family_ == TFamily::V4) {
        answer.Source = TNetAddress::V4(fields.Source);
        answer.Ttl = fields.Ttl;
    } else {
        answer.Source = peer;
        answer.Ttl = TtlOf(message);
    }
    return true;
}

// An ICMP error about one of our requests on a datagram socket: the request
// itself comes back, sent to the address beside it, with the error, the
// router that sent it and its time-to-live. A redirect or source quench is
// advice, not an answer; so is a message whose control data the system cut.
bool TIcmpSocket::ReceiveError(TAnswer& answer)
{
    answer = TAnswer();
    sockaddr_storage to = {};
    msghdr message;
    ssize_t count = ReceiveMessage(MSG_ERRQUEUE, to, message);
    if (count < 0)
        return false;
    TIcmpFields fields;
    sock_extended_err error;
    TNetAddress offender;
    if (!ReadReturnedRequest(family_, buffer_.data(), static_cast<size_t>(count), fields) ||
        (message.msg_flags & MSG_CTRUNC) || !ReadExtendedError(message, error, offender) ||
        (error.ee_origin != SO_EE_ORIGIN_ICMP && error.ee_origin != SO_EE_ORIGIN_ICMP6) ||
        !AnswersEchoRequest(family_, error.ee_type))
        return true;
    fields.Type = error.ee_type;
    fields.Code = error.ee_code;
    Fill(answer, fields);
    answer.RequestedAddress = FromSocketAddress(reinterpret_cast<const sockaddr*>(&to));
    answer.Source = offender;
    answer.Ttl = TtlOf(message);
    return true;
}
