// Times each tab's run, Start click to Start enabled again, beside its floor:
// the same platform calls in a bare loop in this process, with no window.
// Then 256 lines into a visible list, with the frame rule and with every line
// drawn as it comes. Prints one table.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "IdIcmpClient/IdRawHeaders.h"
#include "Unit1/Unit1.h"
#include "timing.h"

namespace {

const int Runs = 7;
const char TraceTarget[] = "10.78.3.2";  // three hops away (tests/trace/topology.sh)
const u_short OpenPorts[] = {22, 80, 135, 443, 1023};

void PingFloor()
{
    HANDLE icmp = IcmpCreateFile();
    char reply[sizeof(ICMP_ECHO_REPLY) + 8];
    for (int request = 0; request < 256; ++request)
        IcmpSendEcho(icmp, inet_addr("127.0.0.1"), nullptr, 0, nullptr, reply, sizeof reply, 5000);
    IcmpCloseHandle(icmp);
}

void ScanIPFloor()
{
    for (int n = 0; n < 256; ++n) {
        unsigned long address = inet_addr(("127.0.0." + std::to_string(n)).c_str());
        gethostbyaddr(reinterpret_cast<const char*>(&address), sizeof address, AF_INET);
    }
}

void ScanPortFloor()
{
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = inet_addr("127.0.0.1");
    for (int batch = 0; batch < 32; ++batch) {
        SOCKET sockets[32];
        bool pending[32];
        for (int slot = 0; slot < 32; ++slot) {
            sockets[slot] = socket(AF_INET, SOCK_STREAM, 0);
            u_long nonBlocking = 1;
            ioctlsocket(sockets[slot], FIONBIO, &nonBlocking);
            target.sin_port = htons(static_cast<u_short>(batch * 32 + slot));
            connect(sockets[slot], reinterpret_cast<const sockaddr*>(&target), sizeof target);
            pending[slot] = true;
        }
        for (int left = 32; left > 0;) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            for (int slot = 0; slot < 32; ++slot)
                if (pending[slot]) {
                    FD_SET(sockets[slot], &writable);
                    FD_SET(sockets[slot], &failed);
                }
            timeval limit = {1, 0};
            if (select(0, nullptr, &writable, &failed, &limit) <= 0)
                break;
            for (int slot = 0; slot < 32; ++slot)
                if (pending[slot] && (FD_ISSET(sockets[slot], &writable) || FD_ISSET(sockets[slot], &failed))) {
                    int error = 1, length = sizeof error;
                    getsockopt(sockets[slot], SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
                    pending[slot] = false;
                    --left;
                }
        }
        for (SOCKET s : sockets)
            closesocket(s);
    }
}

// One raw echo request per hop until the target answers.
void TraceFloor()
{
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = inet_addr(TraceTarget);
    for (uint16_t ttl = 1; ttl < 40; ++ttl) {
        SOCKET s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        DWORD hops = ttl;
        setsockopt(s, IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&hops), sizeof hops);
        uint8_t request[EchoPacketSize];
        BuildEchoRequest(request, 0x4C57, ttl, GetTickCount());
        sendto(s, reinterpret_cast<const char*>(request), sizeof request, 0, reinterpret_cast<const sockaddr*>(&target),
               sizeof target);
        std::vector<uint8_t> reply(ReplyBufferSize);
        bool target_answered = false;
        for (;;) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(s, &readable);
            timeval limit = {1, 0};
            if (select(0, &readable, nullptr, nullptr, &limit) != 1)
                break;
            int count = recv(s, reinterpret_cast<char*>(reply.data()), static_cast<int>(reply.size()), 0);
            if (AnswersProbe(reply.data(), count, 0x4C57, ttl)) {
                target_answered = reply[IcmpOffset(reply.data())] == IcmpType::EchoReply;
                break;
            }
        }
        closesocket(s);
        if (target_answered)
            return;
    }
}

double ClickTime(TControl& start)
{
    return Median(Runs, [&start] { SendMessageA(start.Handle(), BM_CLICK, 0, 0); });
}

void PrintRow(const char* job, double lanwick, double floor, const char* target)
{
    std::printf("%-40s %9.1f ms %9.1f ms %7.2fx   %s\n", job, lanwick, floor, lanwick / floor, target);
}

TResultLine PingLine(int i)
{
    TResultLine line;
    line.Text = "127.0.0.1         0       0      OK " + std::to_string(i);
    line.Current = true;
    return line;
}

// 256 lines into the Ping tab's list, pumping after each as a run does.
double LinesWithTheFrameRule(TControl& list)
{
    return Median(Runs, [&list] {
        list.Clear();
        for (int i = 0; i < 256; ++i) {
            list.Add(PingLine(i));
            ProcessMessages();
        }
        PaintHeldControls();
    });
}

// The same into a bare list of the same styles, each line drawn and
// scrolled to as it comes.
double LinesDrawnOneByOne(TControl& page, const TControl& styledLike)
{
    HWND model = styledLike.Handle();
    RECT place;
    GetWindowRect(model, &place);
    MapWindowPoints(nullptr, page.Handle(), reinterpret_cast<POINT*>(&place), 2);
    HWND list = CreateWindowExA(static_cast<DWORD>(GetWindowLongPtrA(model, GWL_EXSTYLE)), "LISTBOX", "",
                                static_cast<DWORD>(GetWindowLongPtrA(model, GWL_STYLE)), place.left, place.top,
                                place.right - place.left, place.bottom - place.top, page.Handle(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, WM_SETFONT, SendMessageA(model, WM_GETFONT, 0, 0), FALSE);
    BringWindowToTop(list);
    double ms = Median(Runs, [list] {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < 256; ++i) {
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PingLine(i).Text.c_str()));
            SendMessageA(list, LB_SETCURSEL, i, 0);
            SendMessageA(list, LB_SETCARETINDEX, i, FALSE);
            SendMessageA(list, LB_SETTOPINDEX, i, 0);
            ProcessMessages();
        }
    });
    DestroyWindow(list);
    return ms;
}

// Listeners on a few loopback ports, open for the whole benchmark.
std::vector<SOCKET> Listen()
{
    std::vector<SOCKET> listeners;
    for (u_short port : OpenPorts) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(s, SOMAXCONN);
        listeners.push_back(s);
    }
    return listeners;
}

} // namespace

int main()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    std::vector<SOCKET> listeners = Listen();
    std::unique_ptr<TForm1> form = CreateForm1();
    TForm1& f = *form;
    ShowWindow(f.Window->Handle(), SW_SHOW);
    ProcessMessages();

    f.PingHostEdit->SetText("127.0.0.1");
    f.PingBytesEdit->SetText("0");
    f.PingPacketsEdit->SetText("256");
    f.TraceHostEdit->SetText(TraceTarget);
    f.TraceTimeoutEdit->SetText("1000");

    std::printf("%-40s %12s %12s %8s   %s\n", "Job (median of 7)", "Lanwick", "Floor", "Ratio", "Target");
    PrintRow("Ping 256 x 0 bytes to 127.0.0.1", ClickTime(*f.PingStartButton), Median(Runs, PingFloor), "within 3x");
    PrintRow("Scan IP 127.0.0.0-255, 4 named", ClickTime(*f.ScanIPStartButton), Median(Runs, ScanIPFloor), "within 2x");
    PrintRow("Scan Port 127.0.0.1 0-1023, 5 open", ClickTime(*f.ScanPortStartButton), Median(Runs, ScanPortFloor),
             "no slower than 276 ms");
    PrintRow("Trace across 3 hops", ClickTime(*f.TraceStartButton), Median(Runs, TraceFloor), "no slower than 5.0 ms");
    std::printf("(lines: Ping %d, Scan IP %d, Scan Port %d, Trace %d)\n", f.PingList->ListCount(),
                f.ScanIPList->ListCount(), f.ScanPortList->ListCount(), f.TraceList->ListCount());

    double framed = LinesWithTheFrameRule(*f.PingList);
    double oneByOne = LinesDrawnOneByOne(*f.PingList->Parent(), *f.PingList);
    std::printf("256 list lines: %.1f ms drawn a frame at a time, %.1f ms drawn one by one (%.1fx)\n", framed,
                oneByOne, oneByOne / framed);

    for (SOCKET s : listeners)
        closesocket(s);
    WSACleanup();
    return 0;
}
