#include "support/fakes.h"

#include <stdexcept>

void TFakeWidget::SetText(const std::string& text)
{
    Text = text;
    Written.push_back(text);
}

void TFakeList::Clear()
{
    Lines.clear();
    Current = -1;
    ++Clears;
}

void TFakeList::Add(const TResultLine& line)
{
    Lines.push_back(line);
    if (line.Current)
        Current = static_cast<int>(Lines.size()) - 1;
}

std::vector<std::string> TFakeList::Texts() const
{
    std::vector<std::string> texts;
    for (const TResultLine& line : Lines)
        texts.push_back(line.Text);
    return texts;
}

void TFakePump::Pump()
{
    ++Pumps;
    if (OnPump)
        OnPump();
}

bool TFakeResolver::FirstAddress(const std::string& name, TAddressBytes& address)
{
    Asked.push_back(name);
    auto found = Addresses.find(name);
    if (found == Addresses.end())
        return false;
    address = found->second;
    return true;
}

std::string TFakeResolver::HostName(const std::string& ipText)
{
    Asked.push_back(ipText);
    auto found = Names.find(ipText);
    return found == Names.end() ? "" : found->second;
}

TEchoReply TFakePingProbe::Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump&)
{
    Destinations.push_back(destination);
    Sizes.push_back(dataSize);
    Timeouts.push_back(timeoutMs);
    if (OnEcho)
        OnEcho(Destinations.size());
    return Reply;
}

void TFakeTraceProbe::Open(const std::string& target)
{
    if (RefuseToOpen)
        throw std::runtime_error("no socket library");
    ++Opens;
    Target = target;
}

TReplyStatus TFakeTraceProbe::Echo(int32_t ttl, int32_t timeoutMs, TPump&)
{
    Ttls.push_back(ttl);
    Timeouts.push_back(timeoutMs);
    if (OnEcho)
        OnEcho(ttl);
    if (ttl == FailAtHop)
        throw std::runtime_error("probe failed");
    if (static_cast<size_t>(ttl) <= Replies.size())
        return Replies[static_cast<size_t>(ttl) - 1];
    return Answer(TReplyKind::ReplyTimedOut, "0.0.0.0", 0);
}

std::vector<bool> TFakePortProbe::ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                               TPump&)
{
    Batches.push_back({address, firstPort, count, waitMs});
    if (OnBatch)
        OnBatch(Batches.size());
    std::vector<bool> open;
    for (int port = firstPort; port < firstPort + count; ++port)
        open.push_back(OpenPorts.count(port) > 0);
    return open;
}

std::string TFakePortProbe::ServiceName(int port)
{
    auto found = Services.find(port);
    return found == Services.end() ? "" : found->second;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TReplyStatus Answer(TReplyKind kind, const std::string& source, uint8_t ttl)
{
    TReplyStatus reply;
    reply.Status = kind;
    reply.SourceAddress = source;
    reply.ReplyTtl = ttl;
    return reply;
}
