#include "icmpsocket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/waits.h"

namespace {

const int On = 1;
// What a raw socket takes in: echo replies and the errors that may answer a
// request, not the echo requests that cross this host (our own included).
const uint32_t Answers = 1u << IcmpType::EchoReply | 1u << IcmpType::Unreachable | 1u << IcmpType::SourceQuench |
                         1u << IcmpType::Redirect | 1u << IcmpType::TimeExceeded | 1u << IcmpType::ParameterProblem;

uint16_t IdentifierOf(const std::vector<uint8_t>& request)
{
    return ReadLittle16(request.data() + EchoField::Identifier);
}

uint16_t SequenceOf(const std::vector<uint8_t>& request)
{
    return ReadLittle16(request.data() + EchoField::Sequence);
}

sockaddr_in SocketAddress(const TAddressBytes& address)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, address.data(), address.size());
    return to;
}

TAddressBytes AddressOf(const sockaddr_in& from)
{
    TAddressBytes address;
    std::memcpy(address.data(), &from.sin_addr, address.size());
    return address;
}

// The time-to-live the system reports beside a datagram (IP_RECVTTL).
uint8_t TtlOf(msghdr& message)
{
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item))
        if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL) {
            int ttl = 0;
            std::memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
            return static_cast<uint8_t>(ttl);
        }
    return 0;
}

} // namespace

uint32_t MonotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

std::vector<uint8_t> PingRequest(uint16_t identifier, uint16_t sequence, uint32_t dataSize)
{
    std::vector<uint8_t> request(EchoField::HeaderSize + dataSize, 0);
    request[EchoField::Type] = IcmpType::EchoRequest;
    WriteLittle16(request.data() + EchoField::Identifier, identifier);
    WriteLittle16(request.data() + EchoField::Sequence, sequence);
    WriteLittle16(request.data() + EchoField::Checksum, InternetChecksum(request.data(), request.size()));
    return request;
}

void TIcmpSocket::Open()
{
    Close();
    socket_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = socket_ >= 0;
    if (!raw_)
        socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket_ < 0)
        throw std::system_error(errno, std::generic_category(),
                                "no ICMP socket (run as root, or allow this group in net.ipv4.ping_group_range)");
    if (raw_) {
        icmp_filter filter = {~Answers};
        setsockopt(socket_, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    } else {
        setsockopt(socket_, IPPROTO_IP, IP_RECVERR, &On, sizeof On);
        setsockopt(socket_, IPPROTO_IP, IP_RECVTTL, &On, sizeof On);
    }
    ttl_ = 0;
    buffer_.assign(ReplyBufferSize, 0);
}

void TIcmpSocket::Close()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

int TIcmpSocket::Send(const TAddressBytes& destination, const std::vector<uint8_t>& request, int ttl)
{
    // -1 is the system's default time-to-live.
    if (ttl != ttl_) {
        int hops = ttl > 0 ? ttl : -1;
        setsockopt(socket_, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
        ttl_ = ttl;
    }
    sockaddr_in to = SocketAddress(destination);
    return sendto(socket_, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0
               ? 0
               : errno;
}

TIcmpSocket::TAnswer TIcmpSocket::Exchange(const TAddressBytes& destination, const std::vector<uint8_t>& request,
                                           int ttl, int32_t timeoutMs, TPump& pump)
{
    TAnswer answer;
    const TSlicedWait wait(MonotonicMs(), timeoutMs);
    // A send that fails, or a host that did not resolve, waits out its time;
    // one refused for lack of a route is unreachable at once.
    int failure = destination == TAddressBytes{0, 0, 0, 0} ? EDESTADDRREQ : Send(destination, request, ttl);
    if (failure == ENETUNREACH || failure == EHOSTUNREACH) {
        answer.Arrived = answer.NoRoute = true;
        answer.Type = IcmpType::Unreachable;
        answer.Code = failure == ENETUNREACH ? UnreachableCode::Net : UnreachableCode::Host;
        return answer;
    }
    bool sent = failure == 0;
    // An answer from this host is often queued before the send returns.
    short events = sent ? POLLIN : 0;
    for (;;) {
        while (events && wait.Remaining(MonotonicMs()) > 0 && ReceiveAny(events, request, answer))
            if (answer.Arrived)
                return answer;
        if (wait.Remaining(MonotonicMs()) == 0)
            return answer;
        pollfd ready = {socket_, POLLIN, 0};
        int woke = poll(sent ? &ready : nullptr, sent ? 1 : 0, wait.Slice(MonotonicMs()));
        events = woke > 0 ? ready.revents : 0;
        if (woke <= 0)
            pump.Pump();
        if (pump.Ending())
            return answer;
    }
}

// Reads one waiting datagram, or error: false when nothing was waiting. The
// answer has Arrived when it was the one to our request.
bool TIcmpSocket::ReceiveAny(short& events, const std::vector<uint8_t>& request, TAnswer& answer)
{
    if (raw_)
        return ReceiveRaw(IdentifierOf(request), SequenceOf(request), answer);
    if (events & POLLERR) {
        if (ReceiveError(SequenceOf(request), answer))
            return true;
        events &= static_cast<short>(~POLLERR);
    }
    return ReceiveDatagram(SequenceOf(request), answer);
}

bool TIcmpSocket::ReceiveRaw(uint16_t identifier, uint16_t sequence, TAnswer& answer)
{
    ssize_t count = recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
    if (count < 0)
        return false;
    if (!AnswersProbe(buffer_.data(), static_cast<int>(count), identifier, sequence))
        return true;
    const size_t icmp = IcmpOffset(buffer_.data());
    answer.Arrived = true;
    answer.Type = buffer_[icmp];
    answer.Code = buffer_[icmp + 1];
    std::memcpy(answer.Source.data(), &buffer_[IpField::Source], answer.Source.size());
    answer.Ttl = buffer_[IpField::Ttl];
    answer.EchoedBytes = static_cast<size_t>(count) - icmp - EchoField::HeaderSize;
    return true;
}

ssize_t TIcmpSocket::ReceiveMessage(int flags, sockaddr_in& peer, msghdr& message)
{
    data_ = {buffer_.data(), buffer_.size()};
    message = {&peer, sizeof peer, &data_, 1, control_, sizeof control_, 0};
    return recvmsg(socket_, &message, flags | MSG_DONTWAIT);
}

// The system hands a datagram socket only the echo replies that carry its
// own identifier, as the ICMP message alone.
bool TIcmpSocket::ReceiveDatagram(uint16_t sequence, TAnswer& answer)
{
    sockaddr_in from = {};
    msghdr message;
    ssize_t count = ReceiveMessage(0, from, message);
    if (count < 0)
        return false;
    if (count < static_cast<ssize_t>(EchoField::HeaderSize) || buffer_[EchoField::Type] != IcmpType::EchoReply ||
        ReadLittle16(buffer_.data() + EchoField::Sequence) != sequence)
        return true;
    answer.Arrived = true;
    answer.Type = IcmpType::EchoReply;
    answer.Source = AddressOf(from);
    answer.Ttl = TtlOf(message);
    answer.EchoedBytes = static_cast<size_t>(count) - EchoField::HeaderSize;
    return true;
}

// An ICMP error about one of our requests: the request itself comes back,
// with the error, the router that sent it and its time-to-live beside it.
bool TIcmpSocket::ReceiveError(uint16_t sequence, TAnswer& answer)
{
    sockaddr_in to = {};
    msghdr message;
    ssize_t count = ReceiveMessage(MSG_ERRQUEUE, to, message);
    if (count < 0)
        return false;
    if (count < static_cast<ssize_t>(EchoField::HeaderSize) ||
        ReadLittle16(buffer_.data() + EchoField::Sequence) != sequence)
        return true;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP || item->cmsg_type != IP_RECVERR)
            continue;
        const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(item));
        if (error->ee_origin != SO_EE_ORIGIN_ICMP)
            return true;
        const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(error));
        answer.Arrived = true;
        answer.Type = error->ee_type;
        answer.Code = error->ee_code;
        answer.Source = AddressOf(*offender);
        answer.Ttl = TtlOf(message);
        return true;
    }
    return true;
}
