#include "pingprobe.h"

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/icmp.h"

namespace {

const uint8_t ReassemblyTimeExceeded = 1;
const uint32_t IpPacketTooBig = 11009;
const uint32_t IpDestProhibited = 11004;
const uint32_t IpDestScopeMismatch = 11045;

uint32_t IpStatusOf4(uint8_t type, uint8_t code)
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
    default:
        return IpStatus::GeneralFailure;
    }
}

// As Windows' ICMPv6 service words them: IP_DEST_NO_ROUTE,
// IP_DEST_PROHIBITED, IP_DEST_SCOPE_MISMATCH, IP_DEST_ADDR_UNREACHABLE,
// IP_DEST_PORT_UNREACHABLE, IP_HOP_LIMIT_EXCEEDED, ….
uint32_t IpStatusOf6(uint8_t type, uint8_t code)
{
    switch (type) {
    case Icmp6Type::EchoReply:
        return IpStatus::Success;
    case Icmp6Type::Unreachable:
        switch (code) {
        case Icmp6Unreachable::NoRoute:
            return IpStatus::DestNetUnreachable;
        case Icmp6Unreachable::Prohibited:
            return IpDestProhibited;
        case Icmp6Unreachable::BeyondScope:
            return IpDestScopeMismatch;
        case Icmp6Unreachable::Address:
            return IpStatus::DestHostUnreachable;
        case Icmp6Unreachable::Port:
            return IpStatus::DestPortUnreachable;
        default:
            return IpStatus::DestUnreachable;
        }
    case Icmp6Type::PacketTooBig:
        return IpPacketTooBig;
    case Icmp6Type::TimeExceeded:
        return code == ReassemblyTimeExceeded ? IpStatus::TtlExpiredReassem : IpStatus::TtlExpiredTransit;
    case Icmp6Type::ParameterProblem:
        return IpStatus::ParamProblem;
    default:
        return IpStatus::GeneralFailure;
    }
}

} // namespace

uint32_t IpStatusOf(TFamily family, uint8_t type, uint8_t code)
{
    return family == TFamily::V6 ? IpStatusOf6(type, code) : IpStatusOf4(type, code);
}

void TPosixPingProbe::Prepare(TFamily family)
{
    if (open_ && socket_.Family() == family)
        return;
    socket_.Open(family);
    open_ = true;
}

TEchoReply TPosixPingProbe::Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump)
{
    Prepare(destination.Family);
    std::vector<uint8_t> request = EchoRequest(destination.Family, socket_.Identifier(), sequence_++, dataSize, 0);
    uint32_t sent = MonotonicMs();
    TIcmpSocket::TAnswer answer = socket_.Exchange(destination, request, 0, static_cast<int32_t>(timeoutMs), pump);
    TEchoReply reply;
    reply.Status = answer.Arrived ? IpStatusOf(destination.Family, answer.Type, answer.Code) : IpStatus::ReqTimedOut;
    reply.RoundTripTime = answer.Arrived ? MonotonicMs() - sent : 0;
    reply.DataSize = reply.Status == IpStatus::Success ? static_cast<uint16_t>(answer.EchoedBytes) : 0;
    reply.NoRoute = answer.NoRoute;
    return reply;
}
