#include "pathprobe.h"

#include "core/icmp.h"
#include "probes/hops.h"

namespace {

// The data of a request: with its 8-byte header, as long as the window's
// trace request.
const size_t DataSize = EchoPacketSize - EchoField::HeaderSize;
const uint8_t DataByte = 0x45;
// Sequence numbers are 16 bits: far more than a trace has in flight.
const int MostRequests = 1024;

} // namespace

void TPosixPathProbe::Open(const TNetAddress& target, int32_t)
{
    socket_.Open(target.Family);
    target_ = target;
    probes_.clear();
}

void TPosixPathProbe::Close()
{
    socket_.Close();
    probes_.clear();
}

int TPosixPathProbe::MostInFlight()
{
    return MostRequests;
}

TSendEnd TPosixPathProbe::Send(uint32_t probe, int ttl)
{
    uint16_t sequence = static_cast<uint16_t>(probe);
    probes_[sequence] = probe;
    std::vector<uint8_t> request = EchoRequest(target_.Family, socket_.Identifier(), sequence, DataSize, DataByte);
    return IsNoRoute(socket_.Send(target_, request, HopTtl(ttl))) ? TSendEnd::NoRoute : TSendEnd::Sent;
}

std::vector<THopAnswer> TPosixPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers;
    if (!socket_.WaitReadable(waitMs))
        return answers;
    TIcmpSocket::TAnswer got;
    while (socket_.ReceiveOne(got)) {
        auto sent = probes_.find(got.Sequence);
        if (!got.Arrived || sent == probes_.end() || !SameAddress(got.RequestedAddress, target_))
            continue;
        THopAnswer answer;
        answer.Probe = sent->second;
        answer.Kind = KindOfAnswer(target_.Family, got.Type);
        answer.Source = got.Source;
        answer.Ttl = got.Ttl;
        answer.AtUs = MonotonicUs();
        answers.push_back(answer);
    }
    return answers;
}
