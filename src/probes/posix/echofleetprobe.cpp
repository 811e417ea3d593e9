#include "echofleetprobe.h"

#include <poll.h>

#include <cerrno>

#include "core/icmp.h"
#include "pingprobe.h"

namespace {

// Sequence numbers are 16 bits; a request is let go long before its
// number comes round again.
const int MostRequests = 4096;

size_t IndexOf(TFamily family)
{
    return family == TFamily::V6 ? 1 : 0;
}

} // namespace

void TPosixEchoFleetProbe::Open(int32_t)
{
    requests_.clear();
}

void TPosixEchoFleetProbe::Close()
{
    for (TIcmpSocket& socket : sockets_)
        socket.Close();
    requests_.clear();
}

int TPosixEchoFleetProbe::MostInFlight()
{
    return MostRequests;
}

TIcmpSocket& TPosixEchoFleetProbe::SocketFor(TFamily family)
{
    TIcmpSocket& socket = sockets_[IndexOf(family)];
    if (socket.Handle() < 0)
        socket.Open(family);
    return socket;
}

TEchoSend TPosixEchoFleetProbe::Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize)
{
    TIcmpSocket& socket = SocketFor(target.Family);
    uint16_t sequence = static_cast<uint16_t>(probe);
    requests_[sequence] = {probe, target};
    std::vector<uint8_t> request = EchoRequest(target.Family, socket.Identifier(), sequence, dataSize, 0);
    // MSG_DONTWAIT: a send buffer full of requests whose neighbours are
    // still being resolved holds this request back, never the wait for
    // every other host's answer.
    int error = socket.Send(target, request, 0, MSG_DONTWAIT);
    if (error == EAGAIN || error == ENOBUFS) {
        requests_.erase(sequence);
        return TEchoSend::Full;
    }
    return IsNoRoute(error) ? TEchoSend::NoRoute : TEchoSend::Sent;
}

void TPosixEchoFleetProbe::Forget(uint32_t probe)
{
    auto found = requests_.find(static_cast<uint16_t>(probe));
    if (found != requests_.end() && found->second.Probe == probe)
        requests_.erase(found);
}

void TPosixEchoFleetProbe::Read(TIcmpSocket& socket, std::vector<TEchoAnswer>& answers)
{
    TIcmpSocket::TAnswer got;
    while (socket.ReceiveOne(got)) {
        auto sent = requests_.find(got.Sequence);
        if (!got.Arrived || sent == requests_.end() || !SameAddress(got.RequestedAddress, sent->second.Target))
            continue;
        TEchoAnswer answer;
        answer.Probe = sent->second.Probe;
        answer.Status = IpStatusOf(socket.Family(), got.Type, got.Code);
        answer.AtUs = MonotonicUs();
        answers.push_back(answer);
        requests_.erase(sent);
    }
}

std::vector<TEchoAnswer> TPosixEchoFleetProbe::Await(int32_t waitMs)
{
    std::vector<TEchoAnswer> answers;
    pollfd waits[2];
    nfds_t count = 0;
    for (TIcmpSocket& socket : sockets_) {
        if (socket.Handle() < 0)
            continue;
        if (socket.HoldsAnswers())
            waitMs = 0;
        waits[count++] = {socket.Handle(), POLLIN, 0};
    }
    // With no socket open yet, the poll only waits.
    if (poll(waits, count, waitMs) < 0)
        return answers;
    for (TIcmpSocket& socket : sockets_)
        if (socket.Handle() >= 0)
            Read(socket, answers);
    return answers;
}
