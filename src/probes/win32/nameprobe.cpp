#include "nameprobe.h"

#include <mswsock.h>

#include <system_error>
#include <vector>

#include "clock.h"

namespace {

// Room for any UDP datagram: a longer answer is cut and then refused.
const size_t DatagramSize = 65536;
const int MostFailedReads = 16;

sockaddr_in SocketAddress(uint32_t address, uint16_t port)
{
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    return at;
}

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

} // namespace

void TWinNameProbe::Open()
{
    Close();
    winsock_.emplace(MAKEWORD(2, 2));
    for (SOCKET& s : sockets_) {
        s = OpenDatagramSocket();
        if (s == INVALID_SOCKET) {
            int error = WSAGetLastError();
            Close();
            throw std::system_error(error, std::system_category(), "a UDP socket");
        }
    }
    // The ids of this run's questions differ from another run's.
    salt_ = static_cast<uint16_t>(CounterMicroseconds() ^ GetCurrentProcessId());
}

void TWinNameProbe::Close()
{
    for (SOCKET& s : sockets_) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        s = INVALID_SOCKET;
    }
    winsock_.reset();
}

void TWinNameProbe::Ask(uint32_t address)
{
    for (size_t way = 0; way < sockets_.size(); ++way) {
        std::vector<uint8_t> question = OwnNameQuestion(NameWays[way], IdOf(address), address);
        sockaddr_in to = SocketAddress(address, NameWayPort(NameWays[way]));
        sendto(sockets_[way], reinterpret_cast<const char*>(question.data()), static_cast<int>(question.size()), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
}

// Each answer is read as from the address it came from, with that
// address's id: a device answers for itself.
void TWinNameProbe::Read(size_t way, std::vector<TOwnName>& names)
{
    std::vector<char> buffer(DatagramSize);
    for (int failures = 0; failures < MostFailedReads;) {
        sockaddr_in from = {};
        int length = sizeof from;
        int got = recvfrom(sockets_[way], buffer.data(), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&from), &length);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return;
        // A cut datagram (WSAEMSGSIZE) or a refusal fails one read; what
        // comes after it is read still.
        if (got == SOCKET_ERROR) {
            ++failures;
            continue;
        }
        if (from.sin_family != AF_INET || ntohs(from.sin_port) != NameWayPort(NameWays[way]))
            continue;
        TOwnName name;
        name.Address = ntohl(from.sin_addr.s_addr);
        name.Way = NameWays[way];
        if (ReadOwnNameAnswer(name.Way, reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got),
                              IdOf(name.Address), name.Address, name.Name))
            names.push_back(name);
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
