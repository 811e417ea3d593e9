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
        std::vector<uint8_t> question = OwnNameQuestion(NameWays[way], NameQuestionId(address, salt_), address);
        sockaddr_storage to;
        socklen_t length = ToSocketAddress(TNetAddress::V4(Ipv4Bytes(address)), NameWayPort(NameWays[way]), to);
        sendto(sockets_[way], question.data(), question.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
               length);
    }
}

void TPosixNameProbe::Read(size_t way, std::vector<TOwnName>& names)
{
    std::vector<uint8_t> buffer(NameAnswerSize);
    for (int failures = 0; failures < MostFailedNameReads;) {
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
