#include "nameprobe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "probes/nameanswers.h"

namespace {

// A question that could not go for want of room (the socket's send buffer,
// the system's memory) goes at the next ask; any other failure stays.
bool Sent(ssize_t result)
{
    return result >= 0 || !(errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == ENOMEM);
}

} // namespace

void TPosixNameProbe::Open()
{
    Close();
    for (int* s : {&sockets_[0], &sockets_[1], &sockets_[2], &routeSocket_}) {
        *s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (*s < 0) {
            int error = errno;
            Close();
            throw std::system_error(error, std::generic_category(), "a UDP socket");
        }
    }
    groupInterface_ = 0;
    // The ids of this run's questions differ from another run's.
    if (getrandom(&salt_, sizeof salt_, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof salt_))
        salt_ = static_cast<uint16_t>(getpid());
}

void TPosixNameProbe::Close()
{
    for (int* s : {&sockets_[0], &sockets_[1], &sockets_[2], &routeSocket_}) {
        if (*s >= 0)
            close(*s);
        *s = -1;
    }
}

bool TPosixNameProbe::Ask(uint32_t address)
{
    bool sent = true;
    for (size_t way = 0; way < sockets_.size(); ++way) {
        std::vector<uint8_t> question = OwnNameQuestion(NameWays[way], NameQuestionId(address, salt_), address);
        sockaddr_storage to;
        socklen_t length = ToSocketAddress(TNetAddress::V4(Ipv4Bytes(address)), NameWayPort(NameWays[way]), to);
        sent = Sent(sendto(sockets_[way], question.data(), question.size(), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&to), length)) && sent;
        if (NameWays[way] == TNameWay::Llmnr && LeaveTowards(address))
            sent = Sent(sendto(sockets_[way], question.data(), question.size(), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&LlmnrGroup), sizeof LlmnrGroup)) && sent;
    }
    return sent;
}

bool TPosixNameProbe::LeaveTowards(uint32_t address)
{
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(TNetAddress::V4(Ipv4Bytes(address)), NameWayPort(TNameWay::Llmnr), to);
    sockaddr_in local = {};
    socklen_t localLength = sizeof local;
    if (connect(routeSocket_, reinterpret_cast<sockaddr*>(&to), length) != 0 ||
        getsockname(routeSocket_, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return false;
    if (local.sin_addr.s_addr == groupInterface_)
        return true;
    const size_t llmnr = static_cast<size_t>(TNameWay::Llmnr);
    if (setsockopt(sockets_[llmnr], IPPROTO_IP, IP_MULTICAST_IF, &local.sin_addr, sizeof local.sin_addr) != 0)
        return false;
    groupInterface_ = local.sin_addr.s_addr;
    return true;
}

void TPosixNameProbe::Read(size_t way, std::vector<TOwnName>& names)
{
    std::vector<uint8_t> buffer(NameAnswerSize);
    for (int reads = 0, failures = 0; reads < MostNameReads && failures < MostFailedNameReads; ++reads) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        ssize_t got = recvfrom(sockets_[way], buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got < 0) {
            ++failures;
            continue;
        }
        TakeOwnName(NameWays[way], buffer.data(), static_cast<size_t>(got), from, salt_, names);
    }
}
std::vector<TOwnName> TPosixNameProbe::Await(int32_t waitMs)
{
    std::vector<TOwnName> names;
    std::array<pollfd, std::size(NameWays)> waits;
    for (size_t way = 0; way < sockets_.size(); ++way)
        waits[way] = {sockets_[way], POLLIN, 0};
    if (poll(waits.data(), waits.size(), waitMs) <= 0)
        return names;
    for (size_t way = 0; way < sockets_.size(); ++way)
        if (waits[way].revents)
            Read(way, names);
    return names;
}
