#include "nameprobe.h"

#include <mswsock.h>

#include <system_error>
#include <vector>

#include "clock.h"
#include "probes/nameanswers.h"

namespace {

// A datagram socket that never blocks, and whose reads a device's port
// unreachable does not fail ("Winsock IOCTLs", SIO_UDP_CONNRESET: otherwise
// the next recvfrom fails with WSAECONNRESET).
SOCKET OpenDatagramSocket()
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return s;
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    return s;
}

// A question that could not go for want of room (the socket's buffers)
// goes at the next ask; any other failure stays.
bool Sent(int result)
{
    return result != SOCKET_ERROR || !(WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAENOBUFS);
}

} // namespace

void TWinNameProbe::Open()
{
    Close();
    winsock_.emplace(MAKEWORD(2, 2));
    for (SOCKET* s : {&sockets_[0], &sockets_[1], &sockets_[2], &routeSocket_}) {
        *s = OpenDatagramSocket();
        if (*s == INVALID_SOCKET) {
            int error = WSAGetLastError();
            Close();
            throw std::system_error(error, std::system_category(), "a UDP socket");
        }
    }
    groupInterface_ = 0;
    // The ids of this run's questions differ from another run's.
    salt_ = static_cast<uint16_t>(CounterMicroseconds() ^ GetCurrentProcessId());
}

void TWinNameProbe::Close()
{
    for (SOCKET* s : {&sockets_[0], &sockets_[1], &sockets_[2], &routeSocket_}) {
        if (*s != INVALID_SOCKET)
            closesocket(*s);
        *s = INVALID_SOCKET;
    }
    winsock_.reset();
}

bool TWinNameProbe::Ask(uint32_t address)
{
    bool sent = true;
    for (size_t way = 0; way < sockets_.size(); ++way) {
        std::vector<uint8_t> question = OwnNameQuestion(NameWays[way], NameQuestionId(address, salt_), address);
        const char* bytes = reinterpret_cast<const char*>(question.data());
        int size = static_cast<int>(question.size());
        sockaddr_storage to;
        socklen_t length = ToSocketAddress(TNetAddress::V4(Ipv4Bytes(address)), NameWayPort(NameWays[way]), to);
        sent = Sent(sendto(sockets_[way], bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), length)) && sent;
        if (NameWays[way] == TNameWay::Llmnr && LeaveTowards(address))
            sent = Sent(sendto(sockets_[way], bytes, size, 0, reinterpret_cast<const sockaddr*>(&LlmnrGroup),
                               sizeof LlmnrGroup)) && sent;
    }
    return sent;
}

// "IPPROTO_IP socket options", IP_MULTICAST_IF: the interface's IPv4
// address in network order. A datagram socket's connect only sets its
// peer, and getsockname then gives the address the system would send from.
bool TWinNameProbe::LeaveTowards(uint32_t address)
{
    sockaddr_storage to;
    socklen_t length = ToSocketAddress(TNetAddress::V4(Ipv4Bytes(address)), NameWayPort(TNameWay::Llmnr), to);
    sockaddr_in local = {};
    int localLength = sizeof local;
    if (connect(routeSocket_, reinterpret_cast<const sockaddr*>(&to), length) != 0 ||
        getsockname(routeSocket_, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return false;
    if (local.sin_addr.s_addr == groupInterface_)
        return true;
    const size_t llmnr = static_cast<size_t>(TNameWay::Llmnr);
    if (setsockopt(sockets_[llmnr], IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&local.sin_addr),
                   sizeof local.sin_addr) != 0)
        return false;
    groupInterface_ = local.sin_addr.s_addr;
    return true;
}

void TWinNameProbe::Read(size_t way, std::vector<TOwnName>& names)
{
    std::vector<char> buffer(NameAnswerSize);
    for (int reads = 0, failures = 0; reads < MostNameReads && failures < MostFailedNameReads; ++reads) {
        sockaddr_in from = {};
        int length = sizeof from;
        int got = recvfrom(sockets_[way], buffer.data(), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&from), &length);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return;
        if (got == SOCKET_ERROR) {
            ++failures;
            continue;
        }
        TakeOwnName(NameWays[way], reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got), from, salt_, names);
    }
}

std::vector<TOwnName> TWinNameProbe::Await(int32_t waitMs)
{
    std::vector<TOwnName> names;
    fd_set readable;
    FD_ZERO(&readable);
    for (SOCKET s : sockets_)
        FD_SET(s, &readable);
    timeval wait = SelectTimeout(waitMs);
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return names;
    for (size_t way = 0; way < sockets_.size(); ++way)
        if (FD_ISSET(sockets_[way], &readable))
            Read(way, names);
    return names;
}

uint64_t TWinNameProbe::NowUs()
{
    return CounterMicroseconds();
}
