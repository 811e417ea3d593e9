#include "echofleetprobe.h"

#include "clock.h"

namespace {

// The time-to-live Windows gives its own echo requests.
const int EchoTtl = 128;
// Every host's service keeps its own requests (MAXIMUM_WAIT_OBJECTS each).
const int MostRequests = 4096;
// Waits between looks at every host's completed requests.
const DWORD LookMs = 1;

uint32_t StatusOf(TReplyKind kind)
{
    switch (kind) {
    case TReplyKind::ReplyEcho:
        return IpStatus::Success;
    case TReplyKind::ReplyUnreachable:
        return IpStatus::DestHostUnreachable;
    case TReplyKind::ReplyTtlExceeded:
        return IpStatus::TtlExpiredTransit;
    default:
        return IpStatus::GeneralFailure;
    }
}

} // namespace

void TWinEchoFleetProbe::Open(int32_t longestWaitMs)
{
    Close();
    longestWaitMs_ = longestWaitMs;
}

void TWinEchoFleetProbe::Close()
{
    hosts_.clear();
}

int TWinEchoFleetProbe::MostInFlight()
{
    return MostRequests;
}

// The path probe sends its own 32 bytes of data, as the trace's requests.
TEchoSend TWinEchoFleetProbe::Send(uint32_t probe, const TNetAddress& target, uint32_t)
{
    std::unique_ptr<TWinPathProbe>& host = hosts_[AddressText(target)];
    if (!host) {
        auto opened = std::make_unique<TWinPathProbe>();
        opened->Open(target, longestWaitMs_);
        host = std::move(opened);
    }
    return host->Send(probe, EchoTtl) == TSendEnd::NoRoute ? TEchoSend::NoRoute : TEchoSend::Sent;
}

std::vector<TEchoAnswer> TWinEchoFleetProbe::TakeAnswers()
{
    std::vector<TEchoAnswer> answers;
    for (auto& [address, host] : hosts_)
        for (const THopAnswer& answer : host->Await(0)) {
            TEchoAnswer taken;
            taken.Probe = answer.Probe;
            taken.Status = StatusOf(answer.Kind);
            taken.AtUs = answer.AtUs;
            answers.push_back(taken);
        }
    return answers;
}

std::vector<TEchoAnswer> TWinEchoFleetProbe::Await(int32_t waitMs)
{
    const uint64_t until = NowUs() + static_cast<uint64_t>(waitMs > 0 ? waitMs : 0) * 1000;
    for (;;) {
        std::vector<TEchoAnswer> answers = TakeAnswers();
        if (!answers.empty() || NowUs() >= until)
            return answers;
        Sleep(LookMs);
    }
}

uint64_t TWinEchoFleetProbe::NowUs()
{
    return CounterMicroseconds();
}
