#include "scanport.h"

#include <algorithm>
#include <bitset>

#include "HostIP/HostIP.h"
#include "IdStack/IdStack.h"
#include "Unit1/Unit1.h"
#include "controls/textrules.h"

SOCKET PortBatchSockets[PortScanBatchSize];
sockaddr_in PortScanTarget;
WSAEVENT PortScanEvent = WSA_INVALID_EVENT;

namespace {

const long ConnectEvents = FD_WRITE | FD_CONNECT;
const char ServiceProtocol[] = "TCP";
const char LinePrefix[] = "  ";
const char ProgressPrefix[] = "Current ports: ";
WSADATA SocketLibrary;

using TBatchFlags = std::bitset<PortScanBatchSize>;

void SetRunning(TForm1& f, bool running)
{
    if (running) {
        f.ScanPortStartButton->SetEnabled(false);
        f.ScanPortStopButton->SetEnabled(true);
    } else {
        f.ScanPortStopButton->SetEnabled(false);
        f.ScanPortStartButton->SetEnabled(true);
    }
    f.ScanPortHostEdit->SetEnabled(!running);
    f.ScanPortTimeoutEdit->SetEnabled(!running);
}

void StartConnects(int batch)
{
    for (int slot = 0; slot < PortScanBatchSize; ++slot) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        PortBatchSockets[slot] = s;
        WSAEventSelect(s, PortScanEvent, ConnectEvents);
        PortScanTarget.sin_port = htons(static_cast<u_short>(batch * PortScanBatchSize + slot));
        connect(s, reinterpret_cast<const sockaddr*>(&PortScanTarget), sizeof PortScanTarget);
    }
}

bool ConnectionSucceeded(SOCKET s)
{
    int error = 1;
    int length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0;
}

// Waits until every connect of the batch has completed or failed, or the
// wait runs out; a port whose connect completes later than another's within
// the wait is still found. Returns the slots whose connection succeeded.
TBatchFlags AwaitConnects(int32_t waitMs)
{
    TBatchFlags pending, open;
    for (int slot = 0; slot < PortScanBatchSize; ++slot)
        pending[slot] = PortBatchSockets[slot] != INVALID_SOCKET;
    const DWORD started = GetTickCount();
    while (pending.any()) {
        int32_t elapsed = static_cast<int32_t>(GetTickCount() - started);
        int32_t remaining = std::max<int32_t>(waitMs - elapsed, 0);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        for (int slot = 0; slot < PortScanBatchSize; ++slot)
            if (pending[slot]) {
                FD_SET(PortBatchSockets[slot], &writable);
                FD_SET(PortBatchSockets[slot], &failed);
            }
        timeval limit;
        WaitTimeValue(remaining, limit);
        if (select(0, nullptr, &writable, &failed, &limit) <= 0)
            break;
        for (int slot = 0; slot < PortScanBatchSize; ++slot) {
            SOCKET s = PortBatchSockets[slot];
            if (!pending[slot])
                continue;
            if (FD_ISSET(s, &writable)) {
                open[slot] = ConnectionSucceeded(s);
                pending[slot] = false;
            } else if (FD_ISSET(s, &failed)) {
                pending[slot] = false;
            }
        }
        if (remaining == 0)
            break;
    }
    return open;
}

// getservbyport reads only the low 16 bits of its port argument, in network
// order. Wine compares them as a signed short, so the value goes in sign-
// extended, which reads the same on Windows; otherwise every port whose low
// byte is 128 or more would go without its service name.
int ServicePortArgument(int port)
{
    return static_cast<short>(htons(static_cast<u_short>(port)));
}

void ListOpenPorts(TControl& list, int batch, const TBatchFlags& open)
{
    for (int slot = 0; slot < PortScanBatchSize; ++slot) {
        if (!open[slot])
            continue;
        int port = batch * PortScanBatchSize + slot;
        const servent* service = getservbyport(ServicePortArgument(port), ServiceProtocol);
        list.ListAdd(PortLine(port, service ? service->s_name : nullptr));
        list.ListSetCurrent(list.ListCount() - 1);
    }
}

void CloseBatch()
{
    for (SOCKET& s : PortBatchSockets) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        s = INVALID_SOCKET;
    }
}

void ShowProgress(TForm1& f, int batch)
{
    int first = batch * PortScanBatchSize;
    f.ScanPortProgress->ProgressPosition(batch);
    f.ScanPortCurrentLabel->SetText(ProgressPrefix + IntToText(first) + "-" +
                                    IntToText(first + PortScanBatchSize - 1));
}

} // namespace

std::string PortPad(int digits)
{
    return std::string(static_cast<size_t>(std::max(7 - digits, 1)), ' ');
}

std::string PortLine(int port, const char* service)
{
    std::string number = IntToText(port);
    std::string line = LinePrefix + number;
    if (service)
        line += PortPad(static_cast<int>(number.size())) + service;
    return line;
}

int32_t BatchWait(const std::string& text)
{
    return std::max<int32_t>(TextToInt(text), 0);
}

std::string ResolveScanHost(const std::string& host)
{
    std::string address;
    HostToIP(Trim(host), address);
    return address;
}

void StopPortScan()
{
    Form1->ScanPortStopButton->SetEnabled(false);
}

void BeginPortScan()
{
    TForm1& f = *Form1;
    WSAStartup(MAKEWORD(2, 0), &SocketLibrary);
    PortScanTarget = {};
    PortScanTarget.sin_family = AF_INET;
    PortScanEvent = WSACreateEvent();
    std::string address = ResolveScanHost(f.ScanPortHostEdit->GetText());
    PortScanTarget.sin_addr.s_addr = inet_addr(address.c_str());
    SetRunning(f, true);
    f.ScanPortList->ListClear();
}

void EndPortScan()
{
    WSACloseEvent(PortScanEvent);
    PortScanEvent = WSA_INVALID_EVENT;
    WSACleanup();
    SetRunning(*Form1, false);
}

void RunPortScan()
{
    TForm1& f = *Form1;
    BeginPortScan();
    for (int batch = 0; batch < PortScanBatchSize; ++batch) {
        StartConnects(batch);
        TBatchFlags open = AwaitConnects(BatchWait(f.ScanPortTimeoutEdit->GetText()));
        ListOpenPorts(*f.ScanPortList, batch, open);
        CloseBatch();
        ShowProgress(f, batch);
        ProcessMessages();
        if (!f.ScanPortStopButton->GetEnabled())
            break;
    }
    EndPortScan();
}
