#include "pingprobe.h"

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/icmp.h"

namespace {

const uint8_t ReassemblyTimeExceeded = 1;
const uint32_t IpPacketTooBig = 11009;

} // namespace

uint32_t IpStatusOf(uint8_t type, uint8_t code)
{
    switch (type) {
    case IcmpType::EchoReply:
        return IpStatus::Success;
    case IcmpType::Unreachable:
        if (code <= UnreachableCode::Port)
            return IpStatus::DestNetUnreachable + (code - UnreachableCode::Net);
        return code == UnreachableCode::FragmentationNeeded ? IpPacketTooBig : IpStatus::DestUnreachable;
    case IcmpType::TimeExceeded:
        return code == ReassemblyTimeExceeded ? IpStatus::TtlExpiredReassem : IpStatus::TtlExpiredTransit;
    case IcmpType::ParameterProblem:
        return IpStatus::ParamProblem;
    case IcmpType::SourceQuench:
        return IpStatus::SourceQuench;
    default:
        return IpStatus::GeneralFailure;
    }
}

TEchoReply TPosixPingProbe::Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump)
{
    std::vector<uint8_t> request = EchoRequest(TFamily::V4, socket_.Identifier(), sequence_++, dataSize, 0);
    uint32_t sent = MonotonicMs();
    TIcmpSocket::TAnswer answer =
        socket_.Exchange(TNetAddress::V4(destination), request, 0, static_cast<int32_t>(timeoutMs), pump);
    TEchoReply reply;
    reply.Status = answer.Arrived ? IpStatusOf(answer.Type, answer.Code) : IpStatus::ReqTimedOut;
    reply.RoundTripTime = answer.Arrived ? MonotonicMs() - sent : 0;
    reply.DataSize = reply.Status == IpStatus::Success ? static_cast<uint16_t>(answer.EchoedBytes) : 0;
    reply.NoRoute = answer.NoRoute;
    return reply;
}
