#include "ping.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <vector>

#include "Unit1/Unit1.h"
#include "controls/textrules.h"

std::string PingTargetIP;

namespace {

const char HeaderLine[] = "IP                Bytes   RTT    Satus";
const char UnknownHostPrefix[] = "Unknow ";
const uint32_t MaxBytes = 65500;
const int32_t MaxPackets = 256;
const uint32_t MaxTimeout = 10000;
// Room the ICMP service wants beyond the echoed data for an error message.
const size_t ReplySpare = 8;

std::string StatusText(int32_t status)
{
    if (status == 0)
        return "OK";
    if (status == IP_REQ_TIMED_OUT)
        return "TIMEOUT";
    return "ERROR (" + IntToText(status) + ")";
}

bool LimitUnsigned(int32_t& value, uint32_t maximum)
{
    if (static_cast<uint32_t>(value) <= maximum)
        return false;
    value = static_cast<int32_t>(maximum);
    return true;
}

void SetRunning(TForm1& f, bool running)
{
    f.PingStartButton->SetEnabled(!running);
    f.PingStopButton->SetEnabled(running);
    for (TControl* field : {f.PingHostEdit, f.PingBytesEdit, f.PingPacketsEdit, f.PingTimeoutEdit})
        field->SetEnabled(!running);
}

// A send that fails without touching the record must not show the previous
// request's values: the record starts each send as a general failure.
void ResetReply(ICMP_ECHO_REPLY& reply)
{
    reply.Status = IP_GENERAL_FAILURE;
    reply.RoundTripTime = 0;
    reply.DataSize = 0;
}

void SendRequest(HANDLE icmp, IPAddr destination, std::vector<char>& request, std::vector<char>& replyBuffer,
                 uint32_t timeout)
{
    ICMP_ECHO_REPLY& reply = *reinterpret_cast<ICMP_ECHO_REPLY*>(replyBuffer.data());
    ResetReply(reply);
    DWORD answers = IcmpSendEcho(icmp, destination, request.empty() ? nullptr : request.data(),
                                 static_cast<WORD>(request.size()), nullptr, replyBuffer.data(),
                                 static_cast<DWORD>(replyBuffer.size()), timeout);
    if (answers == 0) {
        DWORD error = GetLastError();
        if (error >= IP_STATUS_BASE && error <= IP_GENERAL_FAILURE)
            reply.Status = error;
    }
}

void SendSeries(TForm1& f, HANDLE icmp, IPAddr destination, std::vector<char>& request,
                std::vector<char>& replyBuffer)
{
    int32_t count = ReadNumberField(*f.PingPacketsEdit, LimitPackets);
    uint32_t timeout = static_cast<uint32_t>(ReadNumberField(*f.PingTimeoutEdit, LimitTimeout));
    const ICMP_ECHO_REPLY& reply = *reinterpret_cast<const ICMP_ECHO_REPLY*>(replyBuffer.data());
    for (int32_t i = 0; i < count; ++i) {
        SendRequest(icmp, destination, request, replyBuffer, timeout);
        AddReplyLine(reply.DataSize, static_cast<int32_t>(reply.RoundTripTime), static_cast<int32_t>(reply.Status));
        ProcessMessages();
        if (!f.PingStopButton->GetEnabled())
            break;
    }
}

} // namespace

bool LimitBytes(int32_t& bytes)
{
    return LimitUnsigned(bytes, MaxBytes);
}

bool LimitPackets(int32_t& packets)
{
    if (packets >= 1 && packets <= MaxPackets)
        return false;
    packets = MaxPackets;
    return true;
}

bool LimitTimeout(int32_t& timeout)
{
    return LimitUnsigned(timeout, MaxTimeout);
}

std::string ReplyLine(const std::string& ip, int32_t bytes, int32_t rtt, int32_t status)
{
    std::string line = AppendColumn("", ip, "           ", 18);
    line = AppendColumn(line, IntToText(bytes), "        ", 26);
    line = AppendColumn(line, IntToText(status == 0 ? rtt : 0), "       ", 33);
    return line + StatusText(status);
}

void AddReplyLine(int32_t bytes, int32_t rtt, int32_t status)
{
    TControl& list = *Form1->PingList;
    list.ListAdd(ReplyLine(PingTargetIP, bytes, rtt, status));
    list.ListSetCurrent(list.ListCount() - 1);
}

void StopPing()
{
    Form1->PingStopButton->SetEnabled(false);
}

void RunPing()
{
    TForm1& f = *Form1;
    f.PingList->ListClear();
    SetRunning(f, true);
    ProcessMessages();

    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    HANDLE icmp = IcmpCreateFile();

    uint32_t bytes = static_cast<uint32_t>(ReadNumberField(*f.PingBytesEdit, LimitBytes));
    std::vector<char> request(bytes, 0);
    std::vector<char> replyBuffer(sizeof(ICMP_ECHO_REPLY) + bytes + ReplySpare, 0);

    std::string host = f.PingHostEdit->GetText();
    const hostent* target = gethostbyname(host.c_str());
    if (!target || !target->h_addr_list || !target->h_addr_list[0]) {
        f.PingList->ListAdd(UnknownHostPrefix + host);
    } else {
        IPAddr destination;
        memcpy(&destination, target->h_addr_list[0], sizeof destination);
        f.PingList->ListAdd(HeaderLine);
        PingTargetIP = AddressText(reinterpret_cast<const unsigned char*>(&destination));
        SendSeries(f, icmp, destination, request, replyBuffer);
    }

    if (icmp != INVALID_HANDLE_VALUE)
        IcmpCloseHandle(icmp);
    WSACleanup();
    SetRunning(f, false);
}
