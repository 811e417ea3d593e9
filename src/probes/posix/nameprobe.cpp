#include "nameprobe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

} // namespace

void TPosixNameProbe::Open()
{
    Close();
    for (int& s : sockets_) {
        s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) {
            int error = errno;
            Close();
            throw std::system_error(error, std::generic_category(), "a UDP socket");
        }
    }
    // The ids of this run's questions differ from another run's.
    if (getrandom(&salt_, sizeof salt_, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof salt_))
        salt_ = static_cast<uint16_t>(getpid());
}

void TPosixNameProbe::Close()
{
    for (int& s : sockets_) {
        if (s >= 0)
            close(s);
        s = -1;
    }
}

void TPosixNameProbe::Ask(uint32_t address)
{
    for (size_t way = 0; way < sockets_.size(); ++way) {
        std::vector<uint8_t> question = OwnNameQuestion(NameWays[way], IdOf(address), address);
        sockaddr_in to = SocketAddress(address, NameWayPort(NameWays[way]));
        sendto(sockets_[way], question.data(), question.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    }
}

// Each answer is read as from the address it came from, with that
// address's id: a device answers for itself.
void TPosixNameProbe::Read(size_t way, std::vector<TOwnName>& names)
{
    std::vector<uint8_t> buffer(DatagramSize);
    for (int failures = 0; failures < MostFailedReads;) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        ssize_t got = recvfrom(sockets_[way], buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // An interrupted read, or an error the socket held, fails one read;
        // what comes after it is read still.
        if (got < 0) {
            ++failures;
            continue;
        }
        if (from.sin_family != AF_INET || ntohs(from.sin_port) != NameWayPort(NameWays[way]))
            continue;
        TOwnName name;
        name.Address = ntohl(from.sin_addr.s_addr);
        name.Way = NameWays[way];
        if (ReadOwnNameAnswer(name.Way, buffer.data(), static_cast<size_t>(got), IdOf(name.Address), name.Address,
                              name.Name))
            names.push_back(name);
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
